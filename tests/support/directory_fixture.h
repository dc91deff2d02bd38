#pragma once

#include <gtest/gtest.h>

#include "directory/address_manager.h"
#include "support/inbox.h"
#include "support/servers.h"

namespace support {

class DirectoryClient : public testing::Test {
protected:
    DirectoryClient() {
        VornMsgSdk::pinModule();  // As the controller would: a request thread may outlive the test.
        manager.setUrl(directory.url());
    }

    // The running request's one result, once the manager is idle again.
    WPARAM result() {
        const MSG message = inbox.next();
        EXPECT_EQ(message.message, 6025U);
        waitUntil("the request has ended", [&] { return !manager.isBusy(); });
        EXPECT_TRUE(inbox.empty());
        EXPECT_EQ(manager.hasAddresses(), message.wParam == 1);
        return message.wParam;
    }

    WPARAM request(const std::string &reply) {
        manager.startRequest();
        directory.answer(reply);
        return result();
    }

    Inbox inbox;
    Directory directory;
    VornMsgSdk::AddressManager manager{inbox.hwnd()};
};

}  // namespace support
