// The boundary to the host: no exception gets past these three.
#include "api/vornmsg.h"

#include "core/command.h"
#include "core/controller.h"
#include "core/reply.h"
#include "core/support/json.h"

using namespace VornMsgSdk;

// The controller returns copyReply's result to the host unchanged, so the internal refusal must
// equal the public code.
static_assert(REPLY_REFUSED == SDK_ERR_BUFFER_TOO_SMALL);

int control(const char *command, int context) {
    try {
        // This tree only decides between accepting and refusing. The worker gets the text and
        // parses it again.
        const JsonPtr tree = jsonParse(command);
        if (!tree) return SDK_ERR_NOT_JSON;
        if (commandOf(tree.get()) == Command::Unknown) return SDK_ERR_UNKNOWN_CMD;
        VornMsgController::getInstance()->control(command, context);
        return SDK_OK;
    } catch (...) {
        // Also reached when the first call cannot start the worker thread; a later call then tries
        // again.
        return SDK_ERR_NOT_JSON;
    }
}

int fetch(char *buffer, int length) {
    try {
        return VornMsgController::getInstance()->fetch(buffer, length);
    } catch (...) {
        return SDK_ERR_BUFFER_TOO_SMALL;
    }
}

int fetchOne(char *buffer, int length) {
    try {
        return VornMsgController::getInstance()->fetchOne(buffer, length);
    } catch (...) {
        return SDK_ERR_BUFFER_TOO_SMALL;
    }
}
