// What the tests need of the system; posix/ and windows/ each supply it.
#pragma once

namespace support::os {

void *loadLibrary(const char *path);
void *findSymbol(void *library, const char *name);
void unloadLibrary(void *library);

int countThreads();
// Windows' handles or Linux's descriptors; sockets are among them.
int countHandles();

void setEnvironment(const char *name, const char *value);

// Turkish has both a decimal comma and an "I" whose lower case is not "i". Gives what setlocale
// does.
const char *setTurkishLocale();

// From now on every name look-up by `library` first calls `hook`, and fails if that returns true.
void interceptLookups(void *library, bool (*hook)(const char *name));

}  // namespace support::os
