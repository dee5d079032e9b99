#include "StatusNotifierItem.h"
#include "BusHost.h"
#include "DBusMenuExporter.h"

#include <QAction>
#include <QColor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tolm;

namespace {

const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The watcher of a desktop's notification area: it records the items that register.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QStringList registered;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }
};

// The item published on the program's session bus, with a watcher and a host on a connection
// of their own.
class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu.addAction(QStringLiteral("E&xit Tolm for Win95"));
        QDBusConnection& bus = host.connection();
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        ASSERT_TRUE(bus.registerObject(
            QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllSlots));
        item = std::make_unique<StatusNotifierItem>([this](TrayMouse m) { clicks.push_back(m); });
        ASSERT_TRUE(item->publish(&menu));
        service = item->serviceName();
    }
    void TearDown() override
    {
        item.reset();
        host.connection().unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        host.connection().unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {})
    {
        return host.call(service, ItemPath, ItemInterface, method, arguments);
    }
    QVariant property(const QString& name)
    {
        return host.properties(service, ItemPath, ItemInterface).value(name);
    }
    // The number of the item's signals called name that the host has seen, after a call's
    // answer, which comes after any signal sent before it.
    qsizetype seen(const QString& name)
    {
        call(QStringLiteral("Scroll"), { 1, QStringLiteral("vertical") });
        qsizetype count = 0;
        for (const QDBusMessage& message : host.signalsSeen)
            count += message.member() == name;
        return count;
    }

    QMenu menu;
    test::BusHost host;
    FakeWatcher watcher;
    std::vector<TrayMouse> clicks;
    std::unique_ptr<StatusNotifierItem> item;
    QString service;
};

} // namespace

TEST_F(StatusNotifierItemTest, ItTakesANameOfItsOwnTellsTheWatcherAndExportsItsMenu)
{
    EXPECT_TRUE(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    EXPECT_TRUE(host.nameHasOwner(service));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    EXPECT_EQ(watcher.registered, QStringList { service });

    const QVariantMap properties = host.properties(service, ItemPath, ItemInterface);
    EXPECT_EQ(properties.value(QStringLiteral("Category")), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(properties.value(QStringLiteral("Id")), QStringLiteral("tolmwin"));
    EXPECT_EQ(properties.value(QStringLiteral("Title")), QStringLiteral("Tolm"));
    EXPECT_EQ(properties.value(QStringLiteral("Status")), QStringLiteral("Active"));
    EXPECT_EQ(properties.value(QStringLiteral("ItemIsMenu")), QVariant(false));
    const QDBusObjectPath menuPath
        = qdbus_cast<QDBusObjectPath>(properties.value(QStringLiteral("Menu")));
    EXPECT_EQ(menuPath.path(), QStringLiteral("/MenuBar"));

    // The menu at that path is the program's.
    const QDBusMessage reply
        = host.call(service, menuPath.path(), QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"), { 0, -1, QStringList() });
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    ASSERT_EQ(layout.children.size(), 1);
    EXPECT_EQ(layout.children[0].properties.value(QStringLiteral("label")),
        QStringLiteral("E_xit Tolm for Win95"));

    // Told again, as after a watcher's restart; and gone from the bus with the item.
    item->registerWithWatcher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registered.size() == 2; }));
    item.reset();
    EXPECT_FALSE(host.nameHasOwner(service));
}

// The pictures go as ARGB32 in network byte order, one for each size a panel may draw.
TEST_F(StatusNotifierItemTest, ANewIconOrToolTipIsAnnouncedAndSent)
{
    ASSERT_TRUE(host.listen(service, ItemPath, ItemInterface, QStringLiteral("NewIcon")));
    ASSERT_TRUE(host.listen(service, ItemPath, ItemInterface, QStringLiteral("NewToolTip")));
    QPixmap picture(48, 48);
    picture.fill(QColor(0x11, 0x22, 0x33));
    item->setIcon(QIcon(picture));
    EXPECT_EQ(seen(QStringLiteral("NewIcon")), 1);
    const auto images = qdbus_cast<SniImageList>(property(QStringLiteral("IconPixmap")));
    ASSERT_EQ(images.size(), 4);
    const int sizes[] = { 16, 22, 32, 48 };
    for (qsizetype i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].width, sizes[i]);
        EXPECT_EQ(images[i].height, sizes[i]);
        ASSERT_EQ(images[i].pixels.size(), qsizetype(sizes[i]) * sizes[i] * 4);
        EXPECT_EQ(images[i].pixels.left(4), QByteArray("\xff\x11\x22\x33", 4)) << sizes[i];
    }

    item->setToolTip(QStringLiteral("Tolm Scanning Drive C."));
    EXPECT_EQ(seen(QStringLiteral("NewToolTip")), 1);
    const auto tip = qdbus_cast<SniToolTip>(property(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, QStringLiteral("Tolm Scanning Drive C."));
    // The same text again is no news.
    item->setToolTip(QStringLiteral("Tolm Scanning Drive C."));
    EXPECT_EQ(seen(QStringLiteral("NewToolTip")), 1);
}

// Each is answered at once; the program hears of it after the answer, as the click it stands for.
TEST_F(StatusNotifierItemTest, TheHostsClicksReachTheProgramAsTrayClicks)
{
    for (const char* method : { "Activate", "ContextMenu", "SecondaryActivate" }) {
        const QDBusMessage reply = call(QString::fromLatin1(method), { 10, 20 });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method << ": " << reply.errorMessage().toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks,
        (std::vector<TrayMouse> { TrayMouse::LeftUp, TrayMouse::RightUp, TrayMouse::MiddleUp }));
    // A scroll means nothing here.
    EXPECT_EQ(call(QStringLiteral("Scroll"), { 1, QStringLiteral("vertical") }).type(),
        QDBusMessage::ReplyMessage);
    QTest::qWait(50);
    EXPECT_EQ(clicks.size(), 3u);
}

#include "StatusNotifierItemTest.moc"
