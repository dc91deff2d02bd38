// Every JSON text of the library is read and written through these. They keep no state, and they
// throw only std::bad_alloc, so a tree or a text that comes back is never half built.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string>
#include <vector>

namespace VornMsgSdk {

struct JsonDeleter {
    void operator()(cJSON *item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Reading. A null item, a missing member and a value of another kind all give "", 0 or null.

// Null unless the text begins with a JSON value; what follows that value is not examined. cJSON
// also gives null when it runs out of memory.
JsonPtr jsonParse(const char *text);

// The first member whose key matches, with A-Z equal to a-z.
const cJSON *jsonGetMember(const cJSON *object, const char *key);
std::string jsonGetString(const cJSON *object, const char *key);
std::string jsonItemString(const cJSON *item);

// The number of an array's items or an object's members, and jsonItemString of each of them.
int jsonArraySize(const cJSON *item);
std::vector<std::string> jsonItemStrings(const cJSON *item);

// Building

// Takes over the result of a cJSON_Create function.
JsonPtr jsonOwn(cJSON *created);

void jsonAddMember(cJSON *object, const char *key, JsonPtr value);
void jsonAddString(cJSON *object, const char *key, const char *text);
void jsonAddContext(cJSON *object, double value);

// An array with a copy of each text, up to its first NUL.
template <typename Texts>
JsonPtr jsonStringArray(const Texts &texts) {
    JsonPtr array = jsonOwn(cJSON_CreateArray());
    for (const std::string &text : texts) {
        cJSON_AddItemToArray(array.get(), jsonOwn(cJSON_CreateString(text.c_str())).release());
    }
    return array;
}

// Printing

// The layout that hosts and servers know, byte for byte, on every platform and in every locale:
// an object's members on lines of their own, indented by tabs; arrays on one line. A null item
// gives "".
std::string jsonToString(const cJSON *item);

}  // namespace VornMsgSdk
