// tolm_sni_host: a StatusNotifierWatcher and host on the session bus for the tray menu test.
// Once an item registers it prints the item's title and exported menu, calls the item's ContextMenu
// as a host does on a right click (and says whether it was answered), clicks "Disable Autoscan" and
// prints the menu again, then clicks the exit entry. Exit status 0 when all of that could be
// done; what the menu holds is for the test to judge. With --host-after-ms N the watcher has no
// host for N milliseconds, then one registers. With --hold it only takes the items that register
// and runs until it is ended; tolm_sni_host --click SERVICE LABEL clicks an entry of an item's
// menu and exits, 0 when it could.
#include "StatusNotifierHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

#include <cstdio>

namespace {

void print(const char* heading, const QStringList& lines)
{
    std::printf("%s\n", heading);
    for (const QString& line : lines)
        std::printf("  %s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--click")
        return StatusNotifierHost::clickEntry(
                   QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))
            ? 0
            : 1;
    const bool hold = argc == 2 && QByteArray(argv[1]) == "--hold";
    int hostAfter = 0;
    if (argc == 3 && QByteArray(argv[1]) == "--host-after-ms")
        hostAfter = QByteArray(argv[2]).toInt();
    QDBusConnection bus = QDBusConnection::sessionBus();
    StatusNotifierHost host([&](const QString& service) {
        if (hold)
            return;
        // Let the item finish its own registration before it is called.
        QTimer::singleShot(500, [service] {
            QDBusMessage get = QDBusMessage::createMethodCall(
                service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
            get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Title");
            const QDBusMessage title = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
            std::printf("title: %s\n",
                title.arguments().isEmpty()
                    ? qPrintable(title.errorName())
                    : qPrintable(
                        title.arguments().first().value<QDBusVariant>().variant().toString()));
            print("menu:", StatusNotifierHost::menuLayout(service));
            QDBusMessage call = QDBusMessage::createMethodCall(
                service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu");
            call << 10 << 10;
            QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
            std::printf("ContextMenu: %s\n",
                reply.type() == QDBusMessage::ReplyMessage ? "answered"
                                                           : qPrintable(reply.errorName()));
            bool ok = StatusNotifierHost::clickEntry(service, "Disable Autoscan");
            print(
                "menu after a click on Disable Autoscan:", StatusNotifierHost::menuLayout(service));
            ok = StatusNotifierHost::clickEntry(service, "E_xit Tolm for Win95") && ok;
            std::printf("clicked: %s\n", ok ? "yes" : "no");
            std::fflush(stdout);
            QCoreApplication::exit(ok ? 0 : 1);
        });
    });
    if (hostAfter > 0)
        host.setHostRegistered(false);
    if (!bus.registerObject("/StatusNotifierWatcher", &host,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                | QDBusConnection::ExportAllProperties)
        || !bus.registerService("org.kde.StatusNotifierWatcher")) {
        std::fprintf(stderr, "host: cannot take org.kde.StatusNotifierWatcher\n");
        return 2;
    }
    if (hostAfter > 0) {
        QTimer::singleShot(hostAfter, [&host] {
            std::printf("host registered\n");
            std::fflush(stdout);
            host.setHostRegistered(true);
        });
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (hold)
        return app.exec();
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "host: no item registered\n");
        QCoreApplication::exit(3);
    });
    return app.exec();
}
