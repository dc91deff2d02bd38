/*
 * Turns the text under "cmd" into a Command by exact, case-sensitive comparison; a name outside
 * these five becomes Unknown, which control() refuses.
 */
#include "core/command.h"

namespace VornMsgSdk {

Command commandOf(const cJSON *tree) {
    const std::string name = jsonGetString(tree, "cmd");
    if (name == "regist") return Command::Regist;
    if (name == "sub") return Command::Sub;
    if (name == "unsub") return Command::Unsub;
    if (name == "config-http") return Command::ConfigHttp;
    if (name == "close") return Command::Close;
    return Command::Unknown;
}

}  // namespace VornMsgSdk
