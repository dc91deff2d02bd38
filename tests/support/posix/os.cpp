/*
 * Serves the tests' system calls through the dynamic loader, /proc and the environment, and can
 * make chosen host name look-ups fail. For that, the program's own getaddrinfo asks the stored
 * hook first and passes on to the next definition whatever the hook does not claim.
 */
#include "support/os.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace support::os {
namespace {

// Atomic, so that it can be set while another thread looks up a name.
std::atomic<bool (*)(const char *)> lookupHook{nullptr};

int countEntries(const char *folder) {
    // The iterator holds the folder open, so a count of /proc/self/fd includes its descriptor;
    // differences between two counts stay right.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

void *loadLibrary(const char *path) {
    return dlopen(path, RTLD_NOW);
}

void *findSymbol(void *library, const char *name) {
    return dlsym(library, name);
}

void unloadLibrary(void *library) {
    dlclose(library);
}

int countThreads() {
    return countEntries("/proc/self/task");
}

int countHandles() {
    return countEntries("/proc/self/fd");
}

void setEnvironment(const char *name, const char *value) {
    setenv(name, value, 1);
}

const char *setTurkishLocale() {
    setEnvironment("LOCPATH", VORNMSG_TEST_LOCALES);
    const char *const name = std::setlocale(LC_ALL, "test_turkish");
    unsetenv("LOCPATH");  // While it is set, glibc's newlocale leaks.
    return name;
}

void interceptLookups(void *, bool (*hook)(const char *)) {
    // The hook holds for the whole process, whichever library is given.
    lookupHook = hook;
}

// A definition in the program comes before libc's, for every library that the program loads.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int getaddrinfo(const char *name, const char *service, const addrinfo *hints,
                           addrinfo **result) {
    const auto hook = lookupHook.load();
    if (hook && name && hook(name)) return EAI_NONAME;
    // RTLD_NEXT skips this very definition, which would otherwise call itself without end.
    const auto real = reinterpret_cast<decltype(&::getaddrinfo)>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(name, service, hints, result);
}

}  // namespace support::os
