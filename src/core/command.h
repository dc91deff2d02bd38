#pragma once

#include "core/support/json.h"

namespace VornMsgSdk {

enum class Command { Regist, Sub, Unsub, ConfigHttp, Close, Unknown };

// What the "cmd" of a parsed text names. The host's thread accepts by this and the worker
// dispatches by it, so the two cannot disagree.
Command commandOf(const cJSON *tree);

}  // namespace VornMsgSdk
