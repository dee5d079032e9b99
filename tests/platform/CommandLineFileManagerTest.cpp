// The file manager over D-Bus, on a private session bus of the test's own with a fake
// org.freedesktop.FileManager1 that records its calls; no real file manager is reached.

#include "DriveMap.h"
#include "FixtureTree.h"
#include "PrivateBus.h"
#include "RecordingProgram.h"
#include "SystemCommandLine.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

using namespace tolm;
using Verb = CommandRequest::Verb;

namespace {

// Answers every call, fails every call, or leaves every call unanswered.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    enum class Answer { Reply, Fail, Never };

    void setAnswer(Answer answer) { m_answer = answer; }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startupId)
    {
        record("ShowFolders", uris, startupId);
    }
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        record("ShowItems", uris, startupId);
    }

private:
    void record(const QString& method, const QStringList& uris, const QString& startupId)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls << method + " " + uris.join("|") + " [" + startupId + "]";
        }
        if (m_answer == Answer::Fail)
            sendErrorReply(QDBusError::Failed, "cannot show that");
        else if (m_answer == Answer::Never)
            setDelayedReply(true);
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
    std::atomic<Answer> m_answer = Answer::Reply;
};

// Runs the event loop until done() holds (or a generous deadline passes): the file manager's
// answers, and so xdg-open, come through it.
bool processEventsUntil(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

std::vector<std::string> recordedCalls(const test::RecordingProgram& program, size_t count)
{
    std::vector<std::string> calls;
    processEventsUntil([&] { return (calls = program.waitForCalls(0)).size() >= count; });
    return calls;
}

} // namespace

// A private bus with the fake file manager answering on a thread of its own, an application
// object with its event loop, and a drive C over a fixture tree.
// One bus and one application for the suite: the program's session bus connection, once
// made, stays for the process.
class CommandLineFileManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = new test::PrivateBus;
        app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app;
        delete bus;
    }
    void SetUp() override
    {
        ASSERT_TRUE(bus->started());
        serverThread.start();
        fake.moveToThread(&serverThread);
        server.emplace(QDBusConnection::connectToBus(bus->address(), "fake-file-manager"));
        ASSERT_TRUE(server->registerService("org.freedesktop.FileManager1"));
        ASSERT_TRUE(server->registerObject(
            "/org/freedesktop/FileManager1", &fake, QDBusConnection::ExportAllSlots));
        drives.set('C', dir.root());
        ::setenv("TOLMWIN_OPENER", "", 1); // set but empty counts as unset
    }
    void TearDown() override
    {
        ::unsetenv("TOLMWIN_OPENER");
        server.reset();
        QDBusConnection::disconnectFromBus("fake-file-manager");
        serverThread.quit();
        serverThread.wait();
    }
    // The URI of the drive's root, followed by an encoded rest as it is.
    QString uri(const char* encodedRest) const
    {
        return QString::fromStdString(SystemCommandLine::fileUri(dir.root())) + encodedRest;
    }

    static inline test::PrivateBus* bus = nullptr;
    static inline int argc = 1;
    static inline char name[16] = "platform_tests";
    static inline char* argv[2] = { name, nullptr };
    static inline QApplication* app = nullptr;
    QThread serverThread;
    FakeFileManager fake;
    std::optional<QDBusConnection> server;
    test::FixtureTree dir;
    DriveMap drives;
    test::RecordingProgram xdgOpen { dir, "xdg-open" };
};

TEST_F(CommandLineFileManager, FoldersAndSelectedFilesGoToFileManager1ElseToXdgOpenOnce)
{
    SystemCommandLine service(drives, { true, xdgOpen.path() });
    service.run({ Verb::Folder, "C:\\a b" }, ShowMode::Normal);
    service.run({ Verb::Explore, "C:\\-x;y" }, ShowMode::Normal);
    service.run({ Verb::SelectExplore, "C:\\d\\f.txt" }, ShowMode::Normal);
    ASSERT_TRUE(processEventsUntil([&] { return fake.calls().size() == 3; }));
    EXPECT_EQ(fake.calls(),
        (QStringList { "ShowFolders " + uri("/a%20b") + " []",
            "ShowFolders " + uri("/-x%3By") + " []", "ShowItems " + uri("/d/f.txt") + " []" }));

    // A file manager that answers with an error: xdg-open takes the folder of the file, once
    // (the three answered calls before it started nothing).
    fake.setAnswer(FakeFileManager::Answer::Fail);
    service.run({ Verb::Select, "C:\\d\\f.txt" }, ShowMode::Normal);
    EXPECT_EQ(recordedCalls(xdgOpen, 1), (std::vector<std::string> { "1|" + dir.root() + "/d" }));

    // Without a file manager on the bus, xdg-open takes the folder.
    server->unregisterObject("/org/freedesktop/FileManager1");
    server->unregisterService("org.freedesktop.FileManager1");
    service.run({ Verb::Folder, "C:\\a b" }, ShowMode::Normal);
    EXPECT_EQ(recordedCalls(xdgOpen, 2),
        (std::vector<std::string> { "1|" + dir.root() + "/d", "1|" + dir.root() + "/a b" }));
    EXPECT_EQ(fake.calls().size(), 4);
}

// The call that hung the window: the file manager takes it and never answers.
TEST_F(CommandLineFileManager,
    AFileManagerThatNeverAnswersLeavesTheWindowTakingKeysAndXdgOpenTakesOver)
{
    fake.setAnswer(FakeFileManager::Answer::Never);
    QLineEdit edit;
    edit.show();
    SystemCommandLine service(drives, { true, xdgOpen.path(), 3000 });
    service.run({ Verb::Folder, "C:\\a b" }, ShowMode::Normal);
    ASSERT_TRUE(processEventsUntil([&] { return fake.calls().size() == 1; }));

    // The file manager holds the call; keys still reach the window through the event loop.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"));
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, {}, "b"));
    ASSERT_TRUE(processEventsUntil([&] { return edit.text() == "ab"; }));
    EXPECT_TRUE(xdgOpen.waitForCalls(0).empty())
        << "xdg-open ran before the file manager timed out";

    // No answer within the timeout: xdg-open shows the folder, and only xdg-open.
    EXPECT_EQ(recordedCalls(xdgOpen, 1), (std::vector<std::string> { "1|" + dir.root() + "/a b" }));
    EXPECT_EQ(fake.calls().size(), 1);
}

#include "CommandLineFileManagerTest.moc"
