// The only door to the operating system: Win32 itself on Windows, and elsewhere our own small layer
// under the same names.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/posix/win32.h"
#endif

namespace VornMsgSdk {

// Lets the library's threads run until the process is gone, even if the host unloads the library or
// exits under them. Called before the first of them starts.
void pinModule() noexcept;

// The next value of the calling thread's own `rand` sequence, which nobody seeds. The host's
// sequence does not move.
int threadRand() noexcept;

}  // namespace VornMsgSdk
