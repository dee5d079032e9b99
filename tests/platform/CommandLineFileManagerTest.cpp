// The file manager over D-Bus, on a private session bus of the test's own with a fake
// org.freedesktop.FileManager1 that records its calls; no real file manager is reached.

#include "DriveMap.h"
#include "FixtureTree.h"
#include "PrivateBus.h"
#include "RecordingProgram.h"
#include "SystemCommandLine.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace tolm;

namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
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
        QMutexLocker lock(&m_mutex);
        m_calls << method + " " + uris.join("|") + " [" + startupId + "]";
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
};

} // namespace

TEST(CommandLineFileManager, FoldersAndSelectedFilesGoToFileManager1)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.started());
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);

    // The fake answers on a thread of its own while the service's call blocks this one.
    QThread serverThread;
    serverThread.start();
    FakeFileManager fake;
    fake.moveToThread(&serverThread);
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), "fake-file-manager");
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(server.registerObject(
        "/org/freedesktop/FileManager1", &fake, QDBusConnection::ExportAllSlots));

    test::FixtureTree dir;
    DriveMap drives;
    drives.set('C', dir.root());
    test::RecordingProgram xdgOpen(dir, "xdg-open");
    ::setenv("TOLMWIN_OPENER", "", 1); // set but empty counts as unset
    SystemCommandLine service(drives, { true, xdgOpen.path() });
    service.run("explorer C:\\a b", ShowMode::Normal);
    service.run("explorer /e,C:\\-x;y", ShowMode::Normal);
    service.run("explorer /select,C:\\d\\f.txt, /e, C:\\d\\f.txt", ShowMode::Normal);
    ::unsetenv("TOLMWIN_OPENER");

    QString root = QString::fromStdString(SystemCommandLine::fileUri(dir.root()));
    EXPECT_EQ(fake.calls(),
        (QStringList { "ShowFolders " + root + "/a%20b []", "ShowFolders " + root + "/-x%3By []",
            "ShowItems " + root + "/d/f.txt []" }));

    // Without a file manager on the bus, xdg-open takes the folder (of a selected file).
    server.unregisterObject("/org/freedesktop/FileManager1");
    server.unregisterService("org.freedesktop.FileManager1");
    service.run("explorer /select,C:\\d\\f.txt", ShowMode::Normal);
    EXPECT_EQ(xdgOpen.waitForCalls(1), (std::vector<std::string> { "1|" + dir.root() + "/d" }));
    EXPECT_EQ(fake.calls().size(), 3);
    QDBusConnection::disconnectFromBus("fake-file-manager");
    serverThread.quit();
    serverThread.wait();
}

#include "CommandLineFileManagerTest.moc"
