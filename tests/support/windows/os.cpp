#include "support/os.h"

#include "os_sockets.h"

#include <tlhelp32.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>

namespace support::os {
namespace {

// At exit Wine ends the other threads with a signal. About once in a thousand exits amid busy
// threads, that catches one in Wine's own Unix code, half started or inside glibc's malloc, and the
// process hangs or is killed. So a test's threads get time to reach their next wait; no call tells
// when they have.
const int settlesAtExit = std::atexit([] { Sleep(300); });

bool (*lookupHook)(const char *) = nullptr;

decltype(&getaddrinfo) realLookup() {
    return reinterpret_cast<decltype(&getaddrinfo)>(
        findSymbol(GetModuleHandleA("ws2_32.dll"), "getaddrinfo"));
}

int WSAAPI hookedLookup(const char *name, const char *service, const addrinfo *hints,
                        addrinfo **result) {
    if (name && lookupHook(name)) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return WSAHOST_NOT_FOUND;
    }
    return realLookup()(name, service, hints, result);
}

// Redirects the entry in a module's table of imported addresses.
void hookModule(void *module) {
    char *const base = static_cast<char *>(module);
    const auto *headers = reinterpret_cast<IMAGE_NT_HEADERS *>(
        base + static_cast<IMAGE_DOS_HEADER *>(module)->e_lfanew);
    const auto &table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    auto *const entries = reinterpret_cast<decltype(&getaddrinfo) *>(base + table.VirtualAddress);
    DWORD previous = 0;
    VirtualProtect(entries, table.Size, PAGE_READWRITE, &previous);
    for (std::size_t i = 0; i < table.Size / sizeof(void *); ++i) {
        if (entries[i] == realLookup()) entries[i] = hookedLookup;
    }
}

}  // namespace

void *loadLibrary(const char *path) {
    return LoadLibraryA(path);
}

void *findSymbol(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void *library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

int countThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of four.
int countHandles() {
    int count = 0;
    for (std::uintptr_t value = 4; value < 4096; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

void setEnvironment(const char *name, const char *value) {
    _putenv_s(name, value);
}

const char *setTurkishLocale() {
    return std::setlocale(LC_ALL, "Turkish");
}

void interceptLookups(void *library, bool (*hook)(const char *)) {
    lookupHook = hook;
    hookModule(library);
}

}  // namespace support::os
