/*
 * Checks the D-Bus message that logindManagerCall builds for a restart and a shutdown, field by
 * field.
 */
#include "LogindManagerCall.h"

#include <gtest/gtest.h>

using namespace tolm;

// Builds the calls only; nothing here is sent to the bus.
TEST(SessionService, LogindCallsAreInteractiveManagerMethods)
{
    for (const char* method : { "Reboot", "PowerOff" }) {
        QDBusMessage call = logindManagerCall(QString::fromLatin1(method));
        EXPECT_EQ(call.type(), QDBusMessage::MethodCallMessage);
        EXPECT_EQ(call.service(), "org.freedesktop.login1");
        EXPECT_EQ(call.path(), "/org/freedesktop/login1");
        EXPECT_EQ(call.interface(), "org.freedesktop.login1.Manager");
        EXPECT_EQ(call.member(), method);
        // ASSERT stops here because at(0) below needs an element.
        ASSERT_EQ(call.arguments().size(), 1);
        // The type is compared as well, since toBool() would also turn a nonzero integer into
        // true.
        EXPECT_EQ(call.arguments().at(0).metaType(), QMetaType::fromType<bool>());
        EXPECT_TRUE(call.arguments().at(0).toBool());
        EXPECT_FALSE(call.autoStartService());
    }
}
