// The desktop-search provider as GNOME Shell and KRunner reach it: the real binary, started by
// a private bus from a service file, on a fixture tree, with a recording opener.

#include "CrlfText.h"
#include "FixtureTree.h"
#include "GnomeSearchAdaptor.h"
#include "KRunnerAdaptor.h"
#include "PrivateBus.h"
#include "RecordingProgram.h"
#include "SearchProvider.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace tolm;

namespace {

constexpr const char* Gnome = "org.gnome.Shell.SearchProvider2";
constexpr const char* KRunner = "org.kde.krunner1";

class SearchProviderBus : public ::testing::Test {
protected:
    // idle: how long the provider waits for a call before it ends.
    void start(int idleMs = 60000)
    {
        ::setenv("TOLMWIN_DRIVES", ("C=" + m_c + ",D=" + m_d).c_str(), 1);
        ::setenv("TOLMWIN_WINDIR", m_windir.c_str(), 1);
        ::setenv("TOLMWIN_OPENER", m_opener.path().c_str(), 1);
        std::string services = m_tree.mkdirp("services");
        m_tree.touch("services/org.tolm.SearchProvider.service",
            "[D-BUS Service]\nName=org.tolm.SearchProvider\nExec=" + std::string(TOLMWIN_BINARY)
                + " search-provider --idle-ms " + std::to_string(idleMs) + "\n");
        m_bus = std::make_unique<test::PrivateBus>(services);
        ASSERT_TRUE(m_bus->started());
        GnomeSearchAdaptor::registerTypes();
        KRunnerAdaptor::registerTypes();
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus->address(), "search-client"));
        ASSERT_TRUE(m_client->isConnected());
    }

    void TearDown() override
    {
        m_client.reset();
        QDBusConnection::disconnectFromBus("search-client");
        // The provider's bus goes with the daemon; end it now rather than at its idle time.
        if (m_providerPid > 0)
            ::kill(m_providerPid, SIGTERM);
        m_bus.reset();
    }

    // Writes the directory list, one CR LF line each.
    void writeList(const std::vector<std::string>& lines)
    {
        m_tree.touch("win/tolmwin.dat", test::crlfText(lines));
    }

    // The lookup's own example: C:\TEMP, D:\TEMP and C:\TEMPFILES for the text temp.
    void writeTempList()
    {
        m_tree.mkdirp("c/TEMP");
        m_tree.mkdirp("c/TEMPFILES");
        m_tree.mkdirp("d/TEMP");
        writeList({ "C:\\", "C:\\TEMP", "C:\\TEMPFILES", "D:\\", "D:\\TEMP" });
    }

    QDBusMessage call(const char* interface, const char* method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            "org.tolm.SearchProvider", "/org/tolm/SearchProvider", interface, method);
        message.setArguments(arguments);
        QDBusMessage reply = m_client->call(message, QDBus::Block, 30000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QDBusReply<uint> pid
            = m_client->interface()->servicePid(QStringLiteral("org.tolm.SearchProvider"));
        if (pid.isValid())
            m_providerPid = int(pid.value());
        return reply;
    }

    QStringList initial(const QStringList& terms)
    {
        QDBusMessage reply = call(Gnome, "GetInitialResultSet", { terms });
        return reply.arguments().value(0).toStringList();
    }

    QList<QVariantMap> metas(const QStringList& ids)
    {
        QDBusMessage reply = call(Gnome, "GetResultMetas", { ids });
        return qdbus_cast<QList<QVariantMap>>(reply.arguments().value(0));
    }

    RemoteMatches match(const QString& query)
    {
        QDBusMessage reply = call(KRunner, "Match", { query });
        return qdbus_cast<RemoteMatches>(reply.arguments().value(0));
    }

    void activate(const QString& id, const QStringList& terms)
    {
        call(Gnome, "ActivateResult", { id, terms, QVariant::fromValue(uint(0)) });
    }

    QString host(const std::string& relative) const
    {
        return QString::fromStdString(m_tree.path(relative));
    }

    std::vector<std::string> settingsLines() const
    {
        return test::crlfLines(test::fileContent(m_windir + "/tolmwin.ini"));
    }

    test::FixtureTree m_tree;
    std::string m_c = m_tree.mkdirp("c");
    std::string m_d = m_tree.mkdirp("d");
    std::string m_windir = m_tree.mkdirp("win");
    test::RecordingProgram m_opener { m_tree, "opener" };
    std::unique_ptr<test::PrivateBus> m_bus;
    std::unique_ptr<QDBusConnection> m_client;
    int m_providerPid = 0;
};

} // namespace

TEST_F(SearchProviderBus, GnomeResultsComeInTheLookupsOrderWithTheirMetas)
{
    start();
    writeTempList();
    const QStringList temp = { host("c/TEMP"), host("d/TEMP"), host("c/TEMPFILES") };
    EXPECT_EQ(initial({ "temp" }), temp);
    EXPECT_EQ(call(Gnome, "GetSubsearchResultSet",
                  { QStringList { host("c/TEMP") }, QStringList { "TEMP" } })
                  .arguments()
                  .value(0)
                  .toStringList(),
        temp);
    // The terms are joined by single blanks: "te mp" is in no folder's path.
    EXPECT_EQ(initial({ "te", "mp" }), QStringList());

    QList<QVariantMap> described = metas(temp);
    ASSERT_EQ(described.size(), 3);
    const char* names[] = { "TEMP", "TEMP", "TEMPFILES" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(described[i].value("id").toString(), temp[i]);
        EXPECT_EQ(described[i].value("name").toString(), names[i]);
        EXPECT_EQ(described[i].value("description").toString(), temp[i]);
        EXPECT_EQ(described[i].value("gicon").toString(), "folder");
    }

    // From the lookup cursor on, as Start would go; asking changes nothing.
    m_tree.touch("win/tolmwin.ini",
        ";Tolm for windows 95 - Please do not edit this file.\r\n[curstring]\r\nC:\\TEMP\r\n"
        "[lastscan]\r\n\r\n[lastsearch]\r\n\r\n\r\n\r\n\r\n\r\nold\r\n[autoscan]\r\n\r\n\r\n");
    const std::string before = test::fileContent(m_windir + "/tolmwin.ini");
    EXPECT_EQ(
        initial({ "temp" }), (QStringList { host("d/TEMP"), host("c/TEMP"), host("c/TEMPFILES") }));
    match("temp");
    metas(temp);
    EXPECT_EQ(test::fileContent(m_windir + "/tolmwin.ini"), before);
}

TEST_F(SearchProviderBus, ActivateResultOpensTheFolderAndMovesTheCursor)
{
    start();
    writeTempList();
    ASSERT_FALSE(test::fileExists(m_windir + "/tolmwin.ini"));
    activate(host("d/TEMP"), { "temp" });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|folder|" + m_tree.path("d/TEMP") }));
    // The fresh settings file, then the cursor and the typed text as the lookup stores them.
    std::vector<std::string> lines = settingsLines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[1], "[curstring]");
    EXPECT_EQ(lines[2], "D:\\TEMP");
    EXPECT_EQ(lines[11], "temp");
    // The next search goes on after it, as Start would.
    EXPECT_EQ(initial({ "temp" }).value(0), host("c/TEMP"));
}

TEST_F(SearchProviderBus, AnInvalidSettingsFileIsReplacedWhenAFolderOpens)
{
    start();
    writeTempList();
    m_tree.touch("win/tolmwin.ini", "old\r\nfile\r\n");
    EXPECT_EQ(initial({ "temp" }).value(0), host("c/TEMP"));
    EXPECT_EQ(test::fileContent(m_windir + "/tolmwin.ini"), "old\r\nfile\r\n");
    activate(host("c/TEMPFILES"), { "temp" });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|folder|" + m_tree.path("c/TEMPFILES") }));
    // The fresh file whole, then what the open stores.
    EXPECT_EQ(test::fileContent(m_windir + "/tolmwin.ini"),
        ";Tolm for windows 95 - Please do not edit this file.\r\n[curstring]\r\nC:\\TEMPFILES\r\n"
        "[lastscan]\r\n\r\n[lastsearch]\r\n\r\n\r\n\r\n\r\n\r\ntemp\r\n[autoscan]\r\n\r\n\r\n");
}

TEST_F(SearchProviderBus, KRunnerMatchesRankByPassAndRunOpensWithTheChosenView)
{
    start();
    writeTempList();
    QDBusMessage actions = call(KRunner, "Actions", {});
    RemoteActions offered = qdbus_cast<RemoteActions>(actions.arguments().value(0));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].id, "explore");
    EXPECT_EQ(offered[0].text, "Open with Explorer view");

    RemoteMatches found = match("temp");
    ASSERT_EQ(found.size(), 3);
    const QStringList ids = { host("c/TEMP"), host("d/TEMP"), host("c/TEMPFILES") };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i].id, ids[i]);
        EXPECT_EQ(found[i].text, i == 2 ? "TEMPFILES" : "TEMP");
        EXPECT_EQ(found[i].iconName, "folder");
        EXPECT_EQ(found[i].properties.value("subtext").toString(), ids[i]);
        // Below the kinds of every application's match (PossibleMatch, 20, and above).
        EXPECT_LT(found[i].categoryRelevance, 20);
        EXPECT_GT(
            found[i].categoryRelevance, 10); // above CompletionMatch, which KRunner runs otherwise
    }
    // KRunner sorts by kind, then by relevance, which its launch history raises by up to 0.5:
    // however often a later folder was launched, Start's order holds.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(found[i].categoryRelevance, found[0].categoryRelevance);
        EXPECT_GE(found[i - 1].relevance, found[i].relevance + 0.5);
    }

    call(KRunner, "Run", { ids[2], QString("explore") });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|explore|" + m_tree.path("c/TEMPFILES") }));
    std::vector<std::string> lines = settingsLines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[2], "C:\\TEMPFILES");
    EXPECT_EQ(lines[11], "temp"); // the query that gave the match
    // Once KRunner has closed, a Run has no query: the folder's name stands for it.
    call(KRunner, "Teardown", {});
    call(KRunner, "Run", { ids[2], QString() });
    EXPECT_EQ(m_opener.waitForCalls(2).at(1), "2|folder|" + m_tree.path("c/TEMPFILES"));
    lines = settingsLines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[10], "temp");
    EXPECT_EQ(lines[11], "TEMPFILES");
}

// Users see real paths in the results and type them: a "/" is the list's "\", as in the
// terminal, in both searches and in what an opening records.
TEST_F(SearchProviderBus, ASlashStandsForTheListsBackslash)
{
    start();
    m_tree.mkdirp("c/projects/tolm");
    m_tree.mkdirp("c/old/projects/tolm");
    writeList({ "C:\\", "C:\\old", "C:\\old\\projects", "C:\\old\\projects\\tolm", "C:\\projects",
        "C:\\projects\\tolm" });
    const QStringList both = { host("c/old/projects/tolm"), host("c/projects/tolm") };
    for (const char* text : { "projects/tolm", "projects\\tolm" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(initial({ text }), both);
        RemoteMatches found = match(text);
        ASSERT_EQ(found.size(), 2);
        EXPECT_EQ(found[0].id, both[0]);
        EXPECT_EQ(found[1].id, both[1]);
    }
    activate(host("c/projects/tolm"), { "projects/tolm" });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|folder|" + m_tree.path("c/projects/tolm") }));
    EXPECT_EQ(settingsLines().at(11), "projects\\tolm");
}

TEST_F(SearchProviderBus, NoTextNoListAndNoMatchGiveNothing)
{
    start();
    EXPECT_EQ(initial({ "temp" }), QStringList()); // no list
    EXPECT_TRUE(match("temp").isEmpty());
    writeTempList();
    EXPECT_EQ(initial({ "" }), QStringList());
    EXPECT_TRUE(match("").isEmpty());
    EXPECT_EQ(initial({ "xyz" }), QStringList());
    writeList({});
    EXPECT_EQ(initial({ "temp" }), QStringList());
    EXPECT_FALSE(test::fileExists(m_windir + "/tolmwin.ini"));
}

TEST_F(SearchProviderBus, VanishedAndStaleFoldersAreNeverOpened)
{
    start();
    writeTempList();
    m_tree.remove("d/TEMP");
    EXPECT_EQ(initial({ "temp" }), (QStringList { host("c/TEMP"), host("c/TEMPFILES") }));
    activate(host("d/TEMP"), { "temp" }); // gone since the list was written
    activate(host("c/elsewhere"), { "temp" }); // exists, but in no line of the list
    m_tree.mkdirp("c/elsewhere");
    activate(host("c/elsewhere"), { "temp" });
    activate(host("c/../c/TEMP"), { "temp" }); // no list line gives this spelling
    EXPECT_FALSE(test::fileExists(m_windir + "/tolmwin.ini"));
    activate(host("c/TEMP"), { "temp" });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|folder|" + m_tree.path("c/TEMP") }));

    // A list that is mostly gone: still no vanished folder among the results.
    std::vector<std::string> stale { "C:\\", "C:\\TEMP" };
    for (int i = 0; i < 300; ++i)
        stale.push_back("C:\\gone\\temp" + std::to_string(i));
    stale.push_back("C:\\TEMPFILES");
    writeList(stale);
    QStringList ids = initial({ "temp" });
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids[0], host("c/TEMP"));
    for (const QString& id : ids)
        EXPECT_TRUE(QFileInfo(id).isDir()) << id.toStdString();
}

// Folders that cannot be sent, and second lines of one folder, pass their places on: twenty
// results whenever twenty usable folders match, for both desktops.
TEST_F(SearchProviderBus, LeftOutFoldersPassTheirPlacesOn)
{
    start();
    std::vector<std::string> unsendable { "C:\\" }, doubled { "C:\\" };
    QStringList plain;
    for (int i = 10; i < 30; ++i) {
        const std::string number = std::to_string(i);
        m_tree.mkdirp("c/k\xff" + number);
        m_tree.mkdirp("c/k" + number);
        unsendable.push_back("C:\\k\xff" + number);
        doubled.push_back("C:\\k" + number);
        doubled.push_back("c:\\k" + number); // appended with a small letter
        plain << host("c/k" + number);
    }
    for (int i = 10; i < 30; ++i)
        unsendable.push_back("C:\\k" + std::to_string(i));
    for (const auto& list : { unsendable, doubled }) {
        writeList(list);
        EXPECT_EQ(initial({ "k" }), plain);
        const RemoteMatches found = match("k");
        QStringList ids;
        for (const RemoteMatch& one : found)
            ids << one.id;
        EXPECT_EQ(ids, plain);
    }
}

TEST_F(SearchProviderBus, AFolderNameThatLooksLikeShellOrAnOptionIsOnePath)
{
    start();
    const std::string name = "-x $(touch hit) `touch hit2`";
    m_tree.mkdirp("c/" + name);
    // Not UTF-8: no D-Bus string can carry it, so it is left out rather than sent mangled.
    const std::string latin1 = "-x $(touch caf\xe9)";
    m_tree.mkdirp("c/" + latin1);
    writeList({ "C:\\", "C:\\" + latin1, "C:\\" + name });
    const QString id = host("c/" + name);
    EXPECT_EQ(initial({ "$(touch" }), QStringList { id });
    EXPECT_EQ(metas({ id }).value(0).value("name").toString(), QString::fromStdString(name));
    activate(id, { "-x", "$(touch", "hit)" });
    EXPECT_EQ(m_opener.waitForCalls(1),
        (std::vector<std::string> { "2|folder|" + m_tree.path("c/" + name) }));
    EXPECT_EQ(settingsLines().at(11), "-x $(touch hit)");
    EXPECT_FALSE(test::fileExists(m_tree.path("c/hit")));
    EXPECT_FALSE(test::fileExists(m_windir + "/hit"));
}

TEST_F(SearchProviderBus, AnIdleProviderEndsAndTheBusStartsItAgain)
{
    start(200);
    writeTempList();
    ASSERT_EQ(initial({ "temp" }).size(), 3);
    const int first = m_providerPid;
    ASSERT_GT(first, 0);
    // Ends by itself: a generous deadline, for a loaded machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::kill(first, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(::kill(first, 0), 0) << "the provider is still running";
    EXPECT_EQ(initial({ "temp" }).size(), 3);
    EXPECT_NE(m_providerPid, first);
}

namespace {

// The running window's side of org.tolm.Tolm, recording what it is asked to show.
class FakeWindow : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolm.Tolm")
public:
    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }

public Q_SLOTS:
    void OpenFolderMode(const QString& text, const QString& startupId)
    {
        QMutexLocker lock(&m_mutex);
        m_texts << text + "|" + startupId;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
};

} // namespace

TEST_F(SearchProviderBus, LaunchSearchAsksTheRunningWindowForTheOpenFolderMode)
{
    start();
    QThread windowThread;
    windowThread.start();
    FakeWindow window;
    window.moveToThread(&windowThread);
    QDBusConnection server = QDBusConnection::connectToBus(m_bus->address(), "fake-window");
    ASSERT_TRUE(server.registerService("org.tolm.Tolm"));
    ASSERT_TRUE(server.registerObject("/org/tolm/Tolm", &window, QDBusConnection::ExportAllSlots));

    // The shell's timestamp goes with the text, so that the window may take the focus.
    call(Gnome, "LaunchSearch", { QStringList { "te", "mp" }, QVariant::fromValue(uint(4321)) });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window.texts().isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(window.texts(), QStringList { "te mp|_TIME4321" });

    QDBusConnection::disconnectFromBus("fake-window");
    windowThread.quit();
    windowThread.wait();
}

#include "SearchProviderBusTest.moc"
