#pragma once
// Tests that talk over the session bus: they skip without one (`make test` runs them inside
// dbus-run-session).

#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace sorvik::test {

class SessionBusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureQtApplication<QCoreApplication>(); }

    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus; `make test` runs this inside dbus-run-session";
    }
};

} // namespace sorvik::test
