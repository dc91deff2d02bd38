// A host's view: the built library, loaded at run time, and the texts that pass its boundary.
#pragma once

#include <string>

#include "api/vornmsg.h"
#include "support/servers.h"

namespace support {

struct Library {
    Library();

    void *handle;
    decltype(&::control) control;
    decltype(&::fetch) fetch;
    decltype(&::fetchOne) fetchOne;
};

// A host, with the directory and the server that it is pointed at. The library's state lasts as
// long as the process, so a process can have only one.
struct Host {
    Host();

    // The command must be accepted.
    void command(const std::string &text, int context = 0);
    std::string nextEvent();
    // No event, no directory request and no connection for that long.
    bool staysQuiet(std::chrono::milliseconds time = QUIET);

    // Registers as REGIST_REQUEST shows, and answers the directory request that follows.
    void regist(const std::vector<std::string> &addresses);
    // Takes the next connection and its REGIST_REQUEST.
    static Connection takeRegistration(Listener &at);
    // Sends a message, and takes it back out of the event queue.
    void deliver(Connection &connection, const std::string &message);
    // The whole way to an accepted registration.
    Connection connect();

    Library library;
    Directory directory;
    Listener server;
};

// As the library prints them, to the byte.
std::string notification(const std::string &code, const std::string &reason);
std::string envelope(const std::string &cmd, int context, const std::string &data);
std::string groupsRequest(const std::string &cmd, int context, const std::string &items);

constexpr const char *REGIST_COMMAND = R"({"cmd":"regist","info":{"user":"ann"}})";
constexpr const char *REGIST_REQUEST =
    "{\n\t\"data\":\t{\n\t\t\"user\":\t\"ann\"\n\t},\n\t\"cmd\":\t\"regist\",\n"
    "\t\"context\":\t1,\n\t\"version\":\t\"2001\"\n}";
constexpr const char *REGIST_OK = R"({"cmd":"regist","code":"OK"})";

std::string configHttp(const std::string &url);

}  // namespace support
