#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "core/sub_info.h"
#include "core/support/critical_section.h"
#include "core/support/json.h"
#include "platform/platform.h"

namespace VornMsgSdk {

class AddressManager;
class WebSocketClient;
struct WsEvent;

// WPARAM is the command's text as a heap std::string, which the receiver frees; LPARAM its context.
constexpr UINT WM_SDK_COMMAND = WM_USER + 3001;

constexpr const char *CONTROLLER_WINDOW_CLASS = "VornMsgControllerWnd";
constexpr DWORD PUMP_SLEEP_MS = 100;
constexpr DWORD SHUTDOWN_WAIT_MS = 5000;

constexpr std::size_t EVENT_QUEUE_LIMIT = 100;
constexpr const char *PROTOCOL_VERSION = "2001";

constexpr std::int32_t IDT_HEARTBEAT = 4097;
constexpr std::int32_t IDT_RECONNECT = 4098;
constexpr UINT HEARTBEAT_INTERVAL_MS = 30000;
constexpr std::int32_t RECONNECT_ATTEMPT_LIMIT = 5;
constexpr UINT RECONNECT_DELAY_STEP_MS = 100;

// The host's last "regist" command.
struct RegistInfo {
    std::int32_t m_context = 0;
    std::string m_info;  // Its "info", printed. Empty means that no registration is stored.
};

// A command that came before the worker was ready for it.
struct PendingCommand {
    std::string m_json;
    std::int32_t m_context;
};

// The one object behind the exports. Its worker thread owns the connection's state and changes it
// only for messages to its window, one at a time. The host's threads put commands in and take
// events out, and touch nothing else.
class VornMsgController {
public:
    // Creates the controller at the first call, exactly once.
    static VornMsgController *getInstance();
    // The library never calls this: the controller lives until the process ends.
    virtual ~VornMsgController();

    // For the host's threads.
    void control(const char *json, std::int32_t context);
    int fetch(char *buffer, int length);
    int fetchOne(char *buffer, int length);

    // The two ways into the event queue.
    void pushEvent(const std::string &text);
    void notify(const std::string &code, const std::string &reason);

private:
    VornMsgController();

    // controller_worker.cpp
    static DWORD WINAPI run(void *controller);
    static bool _createWindow(std::atomic<HWND> &hwnd);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void createClients();
    void flushPendingCommands();
    void _postCommand(std::string json, std::int32_t context);
    void _pump();
    void _routeWsEvent(const WsEvent &event);
    void _destroyWindow();

    // controller_commands.cpp
    void handleJson(std::string json, std::int32_t context);
    void regist(const cJSON *info, std::int32_t context);
    void sub(const cJSON *groups, std::int32_t context);
    void unsub(const cJSON *groups, std::int32_t context);
    void _rerunRegistration();

    // controller_requests.cpp
    void sendMessage(const std::string &name, std::int32_t context, const std::string &payload);
    void _sendHeartbeat();
    void connect();
    void _makeWaitingStart();

    // controller_connection.cpp
    void onOpen();
    void onDisconnect(bool failed, const std::string &text);
    void onAddressResult(bool found);
    void handleServerMessage(const std::string &text);
    void reconnect(const std::string &reason);
    void _onReconnectTick();
    void _setTimer(std::int32_t &timer, std::int32_t id, UINT periodMs);
    void _killTimer(std::int32_t &timer);

    static std::atomic<VornMsgController *> s_instance;

    // A field that is neither atomic nor guarded is the worker's alone.
    HANDLE m_thread = nullptr;  // The constructor's and the destructor's.
    std::atomic<bool> m_stop{false};
    std::unique_ptr<SubInfo> m_subInfo;
    std::unique_ptr<RegistInfo> m_registInfo;
    bool m_autoReconnect = true;
    std::int32_t m_reconnectAttempts = 0;  // Since the last open.
    std::list<std::string> m_events;       // Guarded by m_eventLock. Oldest first; none is empty.
    std::atomic<HWND> m_hwnd{nullptr};
    std::unique_ptr<WebSocketClient> m_wsClient;
    std::int32_t m_heartbeatTimer = 0;  // The timer's id while it runs.
    std::int32_t m_reconnectTimer = 0;  // Likewise.
    CriticalSection m_eventLock;
    CriticalSection m_pendingLock;  // Never held together with m_eventLock.
    std::unique_ptr<AddressManager> m_addressManager;
    std::deque<std::unique_ptr<PendingCommand>> m_pendingCommands;  // Guarded by m_pendingLock.
    // The address of the attempt to make as soon as no connection thread runs.
    std::optional<std::string> m_waitingStart;
    bool m_startedInThisPass = false;
};

}  // namespace VornMsgSdk
