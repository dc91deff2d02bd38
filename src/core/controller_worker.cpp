// The controller's lifetime, its worker thread, and the way of a message to its handler.
#include <mutex>
#include <new>
#include <utility>

#include "core/controller.h"
#include "core/support/debug_log.h"
#include "core/support/threading.h"
#include "directory/address_manager.h"
#include "websocket/websocket_client.h"

namespace VornMsgSdk {

std::atomic<VornMsgController *> VornMsgController::s_instance{nullptr};

VornMsgController *VornMsgController::getInstance() {
    if (VornMsgController *existing = s_instance) return existing;
    static std::mutex creation;
    const std::lock_guard lock(creation);
    if (VornMsgController *existing = s_instance) return existing;
    return new VornMsgController;
}

VornMsgController::VornMsgController()
    : m_subInfo(std::make_unique<SubInfo>()), m_registInfo(std::make_unique<RegistInfo>()) {
    pinModule();
    m_thread = startThread(run, this, CREATE_SUSPENDED);
    // Without a worker every command would be accepted and none carried out. Better that this call
    // fails and the next one tries again.
    if (!m_thread) throw std::bad_alloc();
    s_instance = this;
    ResumeThread(m_thread);
}

VornMsgController::~VornMsgController() {
    m_stop = true;
    // The worker uses this very object, so a late one has to be waited for again. It never waits
    // for the network itself.
    while (WaitForSingleObject(m_thread, SHUTDOWN_WAIT_MS) == WAIT_TIMEOUT) {
    }
    CloseHandle(m_thread);
    s_instance = nullptr;

    // The clients' threads do wait for the network. A client whose thread still runs is left to it.
    if (m_wsClient && m_wsClient->isBusy()) m_wsClient.release()->close();
    if (m_addressManager && m_addressManager->isBusy()) {
        static_cast<void>(m_addressManager.release());
    }
}

void VornMsgController::control(const char *json, std::int32_t context) {
    debugLog("control, wnd %d, context %d, json: %s \n\n", m_hwnd.load(), context, json);
    const CriticalScope scope(&m_pendingLock);
    // A command must not overtake the ones that still wait for the flush.
    if (m_hwnd.load() && m_pendingCommands.empty()) {
        _postCommand(json, context);
    } else {
        m_pendingCommands.push_back(
            std::make_unique<PendingCommand>(PendingCommand{json, context}));
    }
}

void VornMsgController::_postCommand(std::string json, std::int32_t context) {
    postRecord(m_hwnd, WM_SDK_COMMAND, std::make_unique<std::string>(std::move(json)), context);
}

DWORD WINAPI VornMsgController::run(void *controller) {
    auto &self = *static_cast<VornMsgController *>(controller);
    _createWindow(self.m_hwnd);
    bool ready = false;
    while (!self.m_stop) {
        try {
            if (!ready) self.createClients();
            ready = true;
            self._pump();
        } catch (...) {
            // Out of memory. The next pass takes up whatever was left undone.
        }
        Sleep(PUMP_SLEEP_MS);
    }
    self._destroyWindow();
    return 0;
}

bool VornMsgController::_createWindow(std::atomic<HWND> &hwnd) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = CONTROLLER_WINDOW_CLASS;
    RegisterClassA(&windowClass);

    hwnd = CreateWindowExA(0, CONTROLLER_WINDOW_CLASS, CONTROLLER_WINDOW_CLASS, 0, 0, 0, 0, 0,
                           HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (!hwnd.load()) return false;
    debugLog("_createWindow finish cmd window %d\n", hwnd.load());
    return true;
}

void VornMsgController::createClients() {
    m_wsClient = std::make_unique<WebSocketClient>(m_hwnd);
    m_addressManager = std::make_unique<AddressManager>(m_hwnd);
    flushPendingCommands();
}

void VornMsgController::flushPendingCommands() {
    const CriticalScope scope(&m_pendingLock);
    // One at a time, so that an exception leaves exactly the commands that are not yet posted.
    for (; !m_pendingCommands.empty(); m_pendingCommands.pop_front()) {
        const PendingCommand &command = *m_pendingCommands.front();
        _postCommand(command.m_json, command.m_context);
    }
}

void VornMsgController::_pump() {
    m_startedInThisPass = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    _makeWaitingStart();
}

LRESULT CALLBACK VornMsgController::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    try {
        VornMsgController &self = *getInstance();
        switch (message) {
            case WM_TIMER:
                if (wParam == IDT_HEARTBEAT) self._sendHeartbeat();
                if (wParam == IDT_RECONNECT) self._onReconnectTick();
                break;
            case WM_SDK_COMMAND:
                self.handleJson(std::move(*takeRecord<std::string>(wParam)),
                                static_cast<std::int32_t>(lParam));
                break;
            case WM_SDK_WSEVENT:
                self._routeWsEvent(*takeRecord<WsEvent>(wParam));
                break;
            case WM_SDK_ADDRESS_RESULT:
                self.onAddressResult(wParam == 1);
                break;
            default:
                return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    } catch (...) {
        // The message counts as handled, and its record is already freed.
    }
    return 0;
}

void VornMsgController::_routeWsEvent(const WsEvent &event) {
    switch (event.m_type) {
        case WS_EVENT_OPEN:
            onOpen();
            break;
        case WS_EVENT_CLOSE:
        case WS_EVENT_FAIL:
            onDisconnect(event.m_type == WS_EVENT_FAIL, event.m_text);
            break;
        case WS_EVENT_MESSAGE:
            try {
                handleServerMessage(event.m_text);
            } catch (...) {
                debugLog("[VornMsgSdk] handle server message error, msg:%s\n",
                         event.m_text.c_str());
            }
            break;
    }
}

void VornMsgController::_destroyWindow() {
    const HWND hwnd = m_hwnd;
    if (!hwnd) return;
    MSG message;
    while (PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE)) {
        if (message.message == WM_SDK_COMMAND) takeRecord<std::string>(message.wParam);
        if (message.message == WM_SDK_WSEVENT) takeRecord<WsEvent>(message.wParam);
    }
    DestroyWindow(hwnd);
    UnregisterClassA(CONTROLLER_WINDOW_CLASS, GetModuleHandleA(nullptr));
    m_hwnd = nullptr;
}

}  // namespace VornMsgSdk
