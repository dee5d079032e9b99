// The provider in this process on a private bus, with a source whose lookups may be held: the
// bus's thread goes on serving while the list is read, and a search that a newer one supersedes
// is answered with nothing.
#include "FolderSource.h"
#include "GnomeSearchAdaptor.h"
#include "KRunnerAdaptor.h"
#include "PrivateBus.h"
#include "SearchProvider.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace tolm;

namespace {

// Answers every text with one folder named after it; the lookup of "slow" waits for release().
class GatedSource : public FolderSource {
public:
    std::optional<std::vector<Match>> matches(
        const std::string& text, size_t, const Usable&) override
    {
        std::unique_lock lock(m_mutex);
        m_started.insert(text);
        if (text == "slow")
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
        return std::vector<Match> { { "C:\\" + text, "/x/" + text, 1 } };
    }
    bool open(const std::string&, const std::string&, bool) override { return false; }

    bool started(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        return m_started.count(text) > 0;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_started;
    bool m_released = false;
};

QStringList ids(const QDBusPendingCall& call)
{
    QStringList found;
    const QDBusMessage reply = QDBusPendingReply<>(call).reply();
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (reply.signature() == QLatin1String("as"))
        return reply.arguments().value(0).toStringList();
    for (const RemoteMatch& match : qdbus_cast<RemoteMatches>(reply.arguments().value(0)))
        found << match.id;
    return found;
}

TEST(SearchProviderQueries, ALongLookupHoldsNothingUpAndASupersededSearchGetsNothing)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.started());
    GnomeSearchAdaptor::registerTypes();
    KRunnerAdaptor::registerTypes();
    GatedSource source;
    {
        SearchProvider provider(source, {}, std::chrono::minutes(1));
        new GnomeSearchAdaptor(&provider);
        new KRunnerAdaptor(&provider);
        QDBusConnection server = QDBusConnection::connectToBus(bus.address(), "provider");
        ASSERT_TRUE(server.registerObject("/p", &provider));
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "client");
        auto call = [&](const char* interface, const char* method, const QVariantList& arguments) {
            QDBusMessage message
                = QDBusMessage::createMethodCall(server.baseService(), "/p", interface, method);
            message.setArguments(arguments);
            return client.asyncCall(message, 30000);
        };
        auto match = [&](const char* text) {
            return call("org.kde.krunner1", "Match", { QString::fromLatin1(text) });
        };
        auto finished = [](const QDBusPendingCall& pending) {
            return QTest::qWaitFor([&] { return pending.isFinished(); }, 30000);
        };

        const QDBusPendingCall slow = match("slow");
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.started("slow"); }, 30000));
        // The provider answers while the list is read.
        const QDBusPendingCall actions = call("org.kde.krunner1", "Actions", {});
        ASSERT_TRUE(finished(actions));
        EXPECT_TRUE(actions.isValid());
        // Two more keystrokes: the first waits, and the second drops it.
        const QDBusPendingCall waiting = match("slo");
        const QDBusPendingCall newest = call(
            "org.gnome.Shell.SearchProvider2", "GetInitialResultSet", { QStringList { "sl" } });
        ASSERT_TRUE(finished(waiting));
        EXPECT_EQ(ids(waiting), QStringList());
        EXPECT_FALSE(newest.isFinished());
        source.release();
        ASSERT_TRUE(finished(slow));
        ASSERT_TRUE(finished(newest));
        EXPECT_EQ(ids(slow), QStringList()); // a newer search came meanwhile
        EXPECT_EQ(ids(newest), QStringList { "/x/sl" });
        EXPECT_FALSE(source.started("slo"));
        // Alone, a search gets its answer.
        const QDBusPendingCall alone = match("temp");
        ASSERT_TRUE(finished(alone));
        EXPECT_EQ(ids(alone), QStringList { "/x/temp" });
        EXPECT_EQ(provider.lastTextFor("/x/temp"), "temp");
    }
    QDBusConnection::disconnectFromBus("client");
    QDBusConnection::disconnectFromBus("provider");
}

} // namespace
