#include <cstdlib>

#include "platform/platform.h"

namespace VornMsgSdk {

// Exit needs no care here: Windows ends our threads before it runs the DLL's destructors.
void pinModule() noexcept {
    static const char insideThisModule = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       &insideThisModule, &module);
}

// This runtime keeps the state of rand for each thread.
int threadRand() noexcept {
    return std::rand();
}

}  // namespace VornMsgSdk
