#include "core/support/json.h"

#include <new>

namespace VornMsgSdk {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool keysMatch(const char *a, const char *b) {
    for (; asciiLower(*a) == asciiLower(*b); ++a, ++b) {
        if (*a == '\0') return true;
    }
    return false;
}

}  // namespace

JsonPtr jsonParse(const char *text) {
    return JsonPtr(cJSON_Parse(text));
}

// Not cJSON_GetObjectItem: it folds case by the host's locale, and in Turkish "INFO" is not "info".
const cJSON *jsonGetMember(const cJSON *object, const char *key) {
    const cJSON *member = nullptr;
    cJSON_ArrayForEach(member, object) {
        if (member->string && keysMatch(member->string, key)) return member;
    }
    return nullptr;
}

std::string jsonGetString(const cJSON *object, const char *key) {
    return jsonItemString(jsonGetMember(object, key));
}

std::string jsonItemString(const cJSON *item) {
    const char *text = cJSON_GetStringValue(item);
    return text ? text : "";
}

int jsonArraySize(const cJSON *item) {
    return cJSON_GetArraySize(item);
}

std::vector<std::string> jsonItemStrings(const cJSON *item) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(jsonArraySize(item)));
    const cJSON *child = nullptr;
    cJSON_ArrayForEach(child, item) {
        texts.push_back(jsonItemString(child));
    }
    return texts;
}

JsonPtr jsonOwn(cJSON *created) {
    if (!created) throw std::bad_alloc();
    return JsonPtr(created);
}

void jsonAddMember(cJSON *object, const char *key, JsonPtr value) {
    if (!cJSON_AddItemToObject(object, key, value.get())) throw std::bad_alloc();
    static_cast<void>(value.release());
}

void jsonAddString(cJSON *object, const char *key, const char *text) {
    jsonAddMember(object, key, jsonOwn(cJSON_CreateString(text)));
}

void jsonAddContext(cJSON *object, double value) {
    if (object) jsonAddMember(object, "context", jsonOwn(cJSON_CreateNumber(value)));
}

}  // namespace VornMsgSdk
