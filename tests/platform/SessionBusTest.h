#pragma once
// Tests that talk over the session bus: skipped without one (`make test` gives them their own).

#include "tests/support/EventLoop.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace sorvik::test {

class SessionBusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureCoreApplication(); }

    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus; `make test` runs this inside dbus-run-session";
    }
};

} // namespace sorvik::test
