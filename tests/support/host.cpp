#include "support/host.h"

#include "support/os.h"

namespace support {

Library::Library() : handle(os::loadLibrary(VORNMSG_LIBRARY)) {
    if (!handle) throw std::runtime_error("cannot load " VORNMSG_LIBRARY);
    control = reinterpret_cast<decltype(control)>(os::findSymbol(handle, "control"));
    fetch = reinterpret_cast<decltype(fetch)>(os::findSymbol(handle, "fetch"));
    fetchOne = reinterpret_cast<decltype(fetchOne)>(os::findSymbol(handle, "fetchOne"));
}

Host::Host() {
    static bool used = false;
    if (std::exchange(used, true)) {
        throw std::runtime_error("each test needs a process of its own: run them through ctest");
    }
    command(configHttp(directory.url()));
}

void Host::command(const std::string &text, int context) {
    if (library.control(text.c_str(), context) != SDK_OK) {
        throw std::runtime_error("refused: " + text);
    }
}

std::string Host::nextEvent() {
    std::string event(4096, '\0');
    int length = 0;
    waitUntil("an event comes", [&] {
        length = library.fetchOne(event.data(), static_cast<int>(event.size()));
        return length != 0;
    });
    if (length < 0) throw std::runtime_error("fetchOne failed");
    event.resize(static_cast<std::size_t>(length));
    return event;
}

bool Host::staysQuiet(std::chrono::milliseconds time) {
    return staysTrue(
        [&] {
            return library.fetchOne(nullptr, 0) == 0 && !directory.calledWithin(0ms) &&
                   !server.calledWithin(0ms);
        },
        time);
}

void Host::regist(const std::vector<std::string> &addresses) {
    command(REGIST_COMMAND, 1);
    directory.list(addresses);
}

Connection Host::takeRegistration(Listener &at) {
    Connection connection(at);
    const std::string request = connection.receive();
    if (request != REGIST_REQUEST) throw std::runtime_error("not the registration: " + request);
    return connection;
}

void Host::deliver(Connection &connection, const std::string &message) {
    connection.send(message);
    const std::string event = nextEvent();
    if (event != message) throw std::runtime_error("expected " + message + " but got " + event);
}

Connection Host::connect() {
    regist({server.address()});
    Connection connection = takeRegistration(server);
    deliver(connection, REGIST_OK);
    return connection;
}

std::string notification(const std::string &code, const std::string &reason) {
    return "{\n\t\"cmd\":\t\"notify\",\n\t\"code\":\t\"" + code + "\",\n\t\"reason\":\t\"" +
           reason + "\"\n}";
}

std::string envelope(const std::string &cmd, int context, const std::string &data) {
    return "{\n\t\"data\":\t" + data + ",\n\t\"cmd\":\t\"" + cmd + "\",\n\t\"context\":\t" +
           std::to_string(context) + ",\n\t\"version\":\t\"2001\"\n}";
}

std::string groupsRequest(const std::string &cmd, int context, const std::string &items) {
    return envelope(cmd, context, "{\n\t\t\"groups\":\t[" + items + "]\n\t}");
}

std::string configHttp(const std::string &url) {
    return R"({"cmd":"config-http","address":")" + url + "\"}";
}

}  // namespace support
