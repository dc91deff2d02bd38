#include "directory/address_manager.h"

#include <curl/curl.h>

#include <memory>
#include <utility>

#include "core/support/debug_log.h"
#include "core/support/json.h"
#include "core/support/threading.h"

namespace VornMsgSdk {
namespace {

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

std::vector<std::string> addressesInReply(const std::string &body) {
    const JsonPtr reply = jsonParse(body.c_str());
    if (jsonGetString(reply.get(), "code") != "OK") return {};
    return jsonItemStrings(jsonGetMember(jsonGetMember(reply.get(), "data"), "addr_list"));
}

}  // namespace

void AddressManager::setUrl(std::string url) {
    const CriticalScope scope(&m_lock);
    m_url = std::move(url);
}

void AddressManager::startRequest() {
    if (isBusy()) return;
    // Suspended, or a request that ends at once could clear the mark before it is set.
    const HANDLE thread = startThread(requestAddresses, this, CREATE_SUSPENDED);
    if (!thread) return;
    m_thread = thread;
    ResumeThread(thread);
}

bool AddressManager::hasAddresses() const {
    const CriticalScope scope(&m_lock);
    return !m_addresses.empty();
}

std::string AddressManager::nextAddress() {
    const CriticalScope scope(&m_lock);
    if (m_addresses.empty()) return {};
    if (static_cast<std::size_t>(m_index) >= m_addresses.size()) m_index = 0;
    return m_addresses[static_cast<std::size_t>(m_index++)];
}

DWORD WINAPI AddressManager::requestAddresses(void *manager) {
    auto &self = *static_cast<AddressManager *>(manager);
    self._setAddresses({});
    try {
        self._setAddresses(self._askDirectory());
    } catch (...) {
        // The list stays empty, so this is reported like any other failed request.
    }
    // Post before clearing the mark: a new request would empty the list under this result.
    PostMessageA(self.m_hwnd, WM_SDK_ADDRESS_RESULT, self.hasAddresses() ? 1 : 0, 0);
    CloseHandle(self.m_thread.exchange(nullptr));
    return 0;
}

// Empty for every kind of failure.
std::vector<std::string> AddressManager::_askDirectory() const {
    std::unique_ptr<curl_slist, CurlDeleter> headers;  // Must outlive the easy handle.
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {};
    std::string body;
    headers.reset(curl_slist_append(nullptr, "Expect:"));
    const std::string url = _urlInUse();

    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, DIRECTORY_TIMEOUT_S);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AddressManager::writeCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // Without this, libcurl replaces the host's SIGPIPE handler for the length of the transfer and
    // then puts the old one back, over whatever the host has installed meanwhile.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Without this, libcurl waits past the time limit for a name look-up that hangs. Left behind,
    // the look-up's thread frees what it holds when it ends, and the module is pinned under it.
    curl_easy_setopt(curl.get(), CURLOPT_QUICK_EXIT, 1L);

    if (curl_easy_perform(curl.get()) != CURLE_OK) return {};
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return {};

    debugLog("http ret: %s\n", body.c_str());
    return addressesInReply(body);
}

// Returning 0 makes libcurl fail the transfer. No exception may cross its frames.
std::size_t AddressManager::writeCallback(char *data, std::size_t size, std::size_t count,
                                          void *body) {
    if (!data) return 0;
    try {
        static_cast<std::string *>(body)->append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;
    }
}

std::string AddressManager::_urlInUse() const {
    const CriticalScope scope(&m_lock);
    return m_url.empty() ? DEFAULT_DIRECTORY_URL : m_url;
}

void AddressManager::_setAddresses(std::vector<std::string> addresses) {
    const CriticalScope scope(&m_lock);
    m_addresses.swap(addresses);
}

}  // namespace VornMsgSdk
