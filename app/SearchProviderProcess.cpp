/*
 * Serves desktop searches over the session bus from a process without a window, and ends when the
 * provider reports that it has been idle. The lookup source answers from the directory list, the
 * launcher presents the window, and two adaptors put the same provider behind two D-Bus
 * interfaces. The objects live on the stack of one function and refer to each other, so their
 * order of declaration matters. The object is exported before the service name is taken, and the
 * name is given up before the event loop quits.
 */
#include "SearchProviderProcess.h"

#include "DriveMap.h"
#include "GnomeSearchAdaptor.h"
#include "KRunnerAdaptor.h"
#include "ListIndexKeeper.h"
#include "LookupFolderSource.h"
#include "SearchProvider.h"
#include "SettingsFile.h"
#include "SystemCommandLine.h"
#include "WindowActivation.h"
#include "WindowLauncher.h"
#include "WindowsDirectory.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>

namespace tolm {

namespace {

// Gives back the exit status, so that a caller can report and leave in one statement.
int fail(const std::string& text)
{
    std::fprintf(stderr, "tolmwin search-provider: %s\n", text.c_str());
    return 1;
}

// Nothing means a bad command line, not a missing option: without arguments the result is 60
// seconds.
std::optional<std::chrono::milliseconds> idleTime(const std::vector<std::string>& arguments)
{
    using namespace std::chrono_literals;
    if (arguments.empty())
        return 60s;
    long long ms = 0;
    if (arguments.size() != 2 || arguments[0] != "--idle-ms")
        return std::nullopt;
    const std::string& value = arguments[1];
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // from_chars stops at the first character that is no digit, so "500x" leaves end short of the
    // text's end and is refused; a number too large for long long sets error.
    if (error != std::errc() || end != value.data() + value.size() || ms <= 0)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

} // namespace

int runSearchProvider(int& argc, char** argv, const std::vector<std::string>& arguments)
{
    // Checked before the Qt application exists, so a usage error needs neither Qt nor a bus.
    std::optional<std::chrono::milliseconds> idle = idleTime(arguments);
    if (!idle)
        return fail("usage: tolmwin search-provider [--idle-ms MILLISECONDS]");
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolmwin"));
    try {
        const std::string directory = windowsDirectory();
        const DriveMap drives = DriveMap::forList(directory);
        SystemCommandLine commands(drives);
        LookupFolderSource source(
            drives, commands, listFileIn(directory), SettingsFile::inDirectory(directory));
        ListIndexKeeper indexKeeper(listFileIn(directory));
        WindowLauncher launcher(QCoreApplication::applicationFilePath());
        SearchProvider provider(
            source,
            [&launcher](const QString& text, quint32 time) {
                // A time of 0 means there is no timestamp to build a startup id from, so the
                // launcher gets an empty one.
                launcher.present(text, time ? WindowActivation::startupIdForTime(time) : QString());
            },
            *idle);
        // Qt can marshal custom types over D-Bus only once they are registered, so this comes
        // before the object is exported.
        GnomeSearchAdaptor::registerTypes();
        KRunnerAdaptor::registerTypes();
        // D-Bus adaptors have to be children of the object they serve. The provider, as their
        // parent, deletes them, so they are made with new and never deleted here.
        new GnomeSearchAdaptor(&provider);
        new KRunnerAdaptor(&provider);

        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return fail("no session bus: " + bus.lastError().message().toStdString());
        // The object goes first: as soon as the name is owned a call may come in, and it must find
        // something at this path.
        if (!bus.registerObject(QString::fromLatin1(SearchProviderPath), &provider))
            return fail("cannot serve " + std::string(SearchProviderPath));
        // This fails when another process holds the name, so a second provider ends instead of
        // running unreachable.
        if (!bus.registerService(QString::fromLatin1(SearchProviderService)))
            return fail(std::string(SearchProviderService) + " is served already");
        QObject::connect(&provider, &SearchProvider::idle, &application, [&bus] {
            // Give the name back first: a call that comes now starts a new provider instead of
            // reaching one that is ending.
            bus.unregisterService(QString::fromLatin1(SearchProviderService));
            QCoreApplication::quit();
        });
        // A session that ends takes the bus away without a word to its clients.
        QTimer busCheck;
        QObject::connect(&busCheck, &QTimer::timeout, &application, [&bus] {
            if (!bus.isConnected())
                QCoreApplication::exit(1);
        });
        busCheck.start(std::chrono::seconds(1));
        // The event loop runs inside the try block, so the bus, the launcher and the rest that the
        // lambdas hold by reference live as long as it does.
        return application.exec();
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

} // namespace tolm
