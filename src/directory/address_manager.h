#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/support/critical_section.h"
#include "platform/platform.h"

namespace VornMsgSdk {

// Posted once at the end of every request. WPARAM is 1 if the list then holds an address, else 0.
constexpr UINT WM_SDK_ADDRESS_RESULT = WM_USER + 5001;

constexpr const char *DEFAULT_DIRECTORY_URL =
    "http://" VORNMSG_DIRECTORY_HOST "/v1/distroommsg/serviceip";
constexpr long DIRECTORY_TIMEOUT_S = 15;

// Asks the HTTP directory for the message servers' addresses and hands them out in turn. The public
// operations are the worker's, and none waits for the network: each request has its own thread.
class AddressManager {
public:
    explicit AddressManager(HWND hwnd) : m_hwnd(hwnd) {}
    // Must not run while isBusy(): the request thread uses the manager up to its last step.
    virtual ~AddressManager() = default;

    // Serves from the next request on. The empty text stands for DEFAULT_DIRECTORY_URL.
    void setUrl(std::string url);

    // Does nothing while a request runs. A request empties the list, and refills it on success.
    void startRequest();
    bool isBusy() const { return m_thread != nullptr; }

    bool hasAddresses() const;
    // The empty text when the list is empty. The turn carries over from one list to the next.
    std::string nextAddress();

private:
    static DWORD WINAPI requestAddresses(void *manager);
    static std::size_t writeCallback(char *data, std::size_t size, std::size_t count, void *body);

    std::vector<std::string> _askDirectory() const;
    std::string _urlInUse() const;
    void _setAddresses(std::vector<std::string> addresses);

    const HWND m_hwnd;
    std::atomic<HANDLE> m_thread{nullptr};  // Set by the worker, cleared by the request thread.
    std::vector<std::string> m_addresses;   // Guarded by m_lock.
    std::int32_t m_index = 0;               // Guarded by m_lock.
    std::string m_url;                      // Guarded by m_lock.
    mutable CriticalSection m_lock;
};

}  // namespace VornMsgSdk
