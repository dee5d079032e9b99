/*
 * Exports a QMenu over the session bus and checks what a host reads back and what its events do to
 * the menu. The fixture builds the menu, registers the exporter at a fixed path, and sends
 * requests through BusHost's separate connection, so arguments and answers are really marshalled.
 * Tests then compare the decoded answers with the QActions, or change an action and look for the
 * announcement. Entries are addressed by literal ids, which follow the order in which SetUp adds
 * them.
 */
#include "DBusMenuExporter.h"
#include "BusHost.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tolm;

namespace {

const QString Path = QStringLiteral("/MenuBar");
const QString Interface = QStringLiteral("com.canonical.dbusmenu");

// A tray menu of each kind of entry, exported on the program's session bus and read by a host.
class DBusMenuExporterTest : public ::testing::Test {
protected:
    // The ids that the tests use come from this order: open 1, the separator 2, autoscan 3, setup
    // 4, hidden 5, radio 6, with 0 for the root. An entry inserted in between shifts those after
    // it.
    void SetUp() override
    {
        open = menu->addAction(QStringLiteral("&Open Tolm for Win95"));
        menu->addSeparator();
        autoscan = menu->addAction(QStringLiteral("Disable Autoscan"));
        autoscan->setCheckable(true);
        setup = menu->addAction(QStringLiteral("Setup_Scan && Help"));
        setup->setEnabled(false);
        hidden = menu->addAction(QStringLiteral("Hidden"));
        hidden->setVisible(false);
        // Membership in a group is what sets this checkable entry apart from autoscan: it is
        // expected as a radio toggle, the other as a checkmark.
        auto* group = new QActionGroup(menu.get());
        radio = menu->addAction(QStringLiteral("One"));
        radio->setCheckable(true);
        radio->setChecked(true);
        group->addAction(radio);
        exporter = std::make_unique<DBusMenuExporter>(menu.get());
        // The three flags carry the methods, the LayoutUpdated signal and the answer to
        // Properties.GetAll respectively. A failed registration ends the test before its body
        // runs.
        ASSERT_TRUE(QDBusConnection::sessionBus().registerObject(Path, exporter.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                | QDBusConnection::ExportAllProperties));
    }
    void TearDown() override { QDBusConnection::sessionBus().unregisterObject(Path); }

    // Addresses the program by its connection's unique name, so no service name has to be
    // registered.
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        return host.call(
            QDBusConnection::sessionBus().baseService(), Path, Interface, method, arguments);
    }
    // The revision and the layout below parent, as a host asks for them.
    std::pair<uint, DBusMenuLayoutItem> layout(int parent = 0, int depth = -1)
    {
        // A depth of -1 asks for all levels, and the empty list of names for all properties.
        const QDBusMessage reply
            = call(QStringLiteral("GetLayout"), { parent, depth, QStringList() });
        // ASSERT macros need a function that returns void, so a bad reply is recorded here and an
        // empty pair returned. Its revision 0 is below the 1 that the layout test demands.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.signature(), QStringLiteral("u(ia{sv}av)"));
        if (reply.arguments().size() != 2)
            return {};
        return { reply.arguments()[0].toUInt(),
            qdbus_cast<DBusMenuLayoutItem>(reply.arguments()[1]) };
    }
    // The QDBusVariant wrapper makes the text travel as a D-Bus variant, the type of an event's
    // data, and not as a plain string.
    static QVariant event(const QString& text) { return QVariant::fromValue(QDBusVariant(text)); }

    // Held by pointer so that a test can destroy the menu while the exporter lives on. The menu
    // owns the actions below, which dangle once it is gone. The exporter is declared later and so
    // is destroyed before the menu.
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    QAction* open = nullptr;
    QAction* autoscan = nullptr;
    QAction* setup = nullptr;
    QAction* hidden = nullptr;
    QAction* radio = nullptr;
    std::unique_ptr<DBusMenuExporter> exporter;
    test::BusHost host;
};

QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> pairs)
{
    QVariantMap result;
    for (const auto& [key, value] : pairs)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

} // namespace

TEST_F(DBusMenuExporterTest, TheLayoutHoldsEachEntryWithTheCaptionCheckMarkAndGreyingItHas)
{
    const auto [revision, root] = layout();
    EXPECT_GE(revision, 1u);
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties, map({ { "children-display", QStringLiteral("submenu") } }));
    // Whole maps are compared, so a surplus property fails as well as a missing one. Defaults are
    // left out: an entry that is enabled and visible has neither key, while an unchecked one still
    // states its toggle-state of 0.
    const QVariantMap expected[] = {
        map({ { "label", QStringLiteral("_Open Tolm for Win95") } }),
        map({ { "type", QStringLiteral("separator") } }),
        map({ { "label", QStringLiteral("Disable Autoscan") },
            { "toggle-type", QStringLiteral("checkmark") }, { "toggle-state", 0 } }),
        // A plain underscore doubled, a doubled ampersand a plain one.
        map({ { "label", QStringLiteral("Setup__Scan & Help") }, { "enabled", false } }),
        // Qt greys a hidden entry too.
        map({ { "label", QStringLiteral("Hidden") }, { "enabled", false }, { "visible", false } }),
        map({ { "label", QStringLiteral("One") }, { "toggle-type", QStringLiteral("radio") },
            { "toggle-state", 1 } }),
    };
    ASSERT_EQ(root.children.size(), std::size(expected));
    for (qsizetype i = 0; i < root.children.size(); ++i) {
        EXPECT_EQ(root.children[i].id, i + 1);
        EXPECT_EQ(root.children[i].properties, expected[i]) << i;
        EXPECT_TRUE(root.children[i].children.isEmpty()) << i;
    }
    // One entry alone, and the root without its children.
    const auto [sameRevision, entry] = layout(3);
    // Asking for a layout must not itself raise the revision. Entry 3 is compared with
    // expected[2], as ids start at 1 and the array at 0.
    EXPECT_EQ(sameRevision, revision);
    EXPECT_EQ(entry.id, 3);
    EXPECT_EQ(entry.properties, expected[2]);
    EXPECT_TRUE(layout(0, 0).second.children.isEmpty());
}

TEST_F(DBusMenuExporterTest, ItsPropertiesAreThoseOfVersionThree)
{
    const QVariantMap properties
        = host.properties(QDBusConnection::sessionBus().baseService(), Path, Interface);
    EXPECT_EQ(properties.value(QStringLiteral("Version")), QVariant(3u));
    EXPECT_EQ(properties.value(QStringLiteral("TextDirection")), QVariant(QStringLiteral("ltr")));
    EXPECT_EQ(properties.value(QStringLiteral("Status")), QVariant(QStringLiteral("normal")));
    // Checked apart from the value, because a missing property would also read as an empty list.
    EXPECT_TRUE(properties.contains(QStringLiteral("IconThemePath")));
    EXPECT_TRUE(properties.value(QStringLiteral("IconThemePath")).toStringList().isEmpty());
}

TEST_F(DBusMenuExporterTest, GroupPropertiesAnswerForTheEntriesThatExist)
{
    // Id 99 belongs to no entry and is passed over without an error, which leaves 3 and 4 in the
    // order asked for.
    const QDBusMessage reply = call(QStringLiteral("GetGroupProperties"),
        { QVariant::fromValue(QList<int> { 3, 99, 4 }), QStringList() });
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), QStringLiteral("a(ia{sv})"));
    const auto items = qdbus_cast<QList<DBusMenuItem>>(reply.arguments().value(0));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, 3);
    EXPECT_EQ(
        items[0].properties.value(QStringLiteral("toggle-type")), QStringLiteral("checkmark"));
    EXPECT_EQ(items[1].id, 4);
    EXPECT_EQ(items[1].properties.value(QStringLiteral("enabled")), QVariant(false));

    const QDBusMessage one = call(QStringLiteral("GetProperty"), { 1, QStringLiteral("label") });
    ASSERT_EQ(one.type(), QDBusMessage::ReplyMessage) << one.errorMessage().toStdString();
    // The value arrives wrapped in a D-Bus variant and has to be unwrapped before it can be
    // compared.
    EXPECT_EQ(qdbus_cast<QDBusVariant>(one.arguments().value(0)).variant(),
        QVariant(QStringLiteral("_Open Tolm for Win95")));
}

TEST_F(DBusMenuExporterTest, AboutToShowAsksTheHostForNoUpdate)
{
    const QDBusMessage one = call(QStringLiteral("AboutToShow"), { 0 });
    ASSERT_EQ(one.type(), QDBusMessage::ReplyMessage) << one.errorMessage().toStdString();
    EXPECT_EQ(one.arguments(), QVariantList { false });
    const QDBusMessage group = call(
        QStringLiteral("AboutToShowGroup"), { QVariant::fromValue(QList<int> { 0, 1, 99 }) });
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(group.signature(), QStringLiteral("aiai"));
    // The first list names entries that need an update, the second unknown ids. Both stay empty,
    // even though 99 was asked for; EventGroup, by contrast, does return it.
    EXPECT_TRUE(qdbus_cast<QList<int>>(group.arguments().value(0)).isEmpty());
    EXPECT_TRUE(qdbus_cast<QList<int>>(group.arguments().value(1)).isEmpty());
}

// Only a click on an entry that may be chosen triggers it; a group's unknown entries come back.
TEST_F(DBusMenuExporterTest, AClickedEventTriggersAnEnabledEntry)
{
    QSignalSpy opened(open, &QAction::triggered);
    QSignalSpy setUp(setup, &QAction::triggered);
    // None of these may trigger anything: a hover over an enabled entry, a click on the greyed
    // setup and a click on an id without an entry. Each still gets a normal reply, not an error.
    for (const auto& [id, what] :
        { std::pair { 1, "hovered" }, { 4, "clicked" }, { 99, "clicked" } })
        EXPECT_EQ(
            call(QStringLiteral("Event"), { id, QString::fromLatin1(what), event({}), 0u }).type(),
            QDBusMessage::ReplyMessage)
            << id << what;
    EXPECT_EQ(call(QStringLiteral("Event"), { 1, QStringLiteral("clicked"), event({}), 0u }).type(),
        QDBusMessage::ReplyMessage);
    // Waits for the trigger, since it need not have happened by the time the reply is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }));
    EXPECT_EQ(setUp.count(), 0);

    // The unknown id comes first, to show that it does not keep the click on autoscan behind it
    // from taking effect.
    const QList<DBusMenuEvent> events {
        { 99, QStringLiteral("clicked"), QDBusVariant(QString()), 0 },
        { 3, QStringLiteral("clicked"), QDBusVariant(QString()), 0 },
    };
    const QDBusMessage group = call(QStringLiteral("EventGroup"), { QVariant::fromValue(events) });
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(0)), QList<int> { 99 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return autoscan->isChecked(); }));
    // Still one, so neither the earlier hover nor the group has triggered open.
    EXPECT_EQ(opened.count(), 1);
}

// A host redraws from the layout: a change of an entry announces a layout of a new revision,
// which holds the change.
TEST_F(DBusMenuExporterTest, AChangedEntryAnnouncesANewLayout)
{
    // Subscribed before the change, as a signal sent earlier would not be recorded.
    ASSERT_TRUE(host.listen(QDBusConnection::sessionBus().baseService(), Path, Interface,
        QStringLiteral("LayoutUpdated")));
    const uint before = layout().first;
    // The layout's answer comes after every signal sent before it.
    autoscan->setChecked(true);
    const auto [revision, root] = layout();
    ASSERT_FALSE(host.signalsSeen.isEmpty());
    // One change may be announced more than once; only the last announcement has to carry the
    // revision that the layout now reports.
    const QVariantList announced = host.signalsSeen.constLast().arguments();
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced[0].toUInt(), revision);
    EXPECT_GT(revision, before);
    // Parent 0 tells the host to read the layout again from the root.
    EXPECT_EQ(announced[1].toInt(), 0);
    ASSERT_GE(root.children.size(), 3);
    EXPECT_EQ(root.children[2].properties.value(QStringLiteral("toggle-state")), QVariant(1));

    // Emptied so that the announcement of the first change cannot pass for that of the second.
    host.signalsSeen.clear();
    setup->setEnabled(true);
    const auto [next, changed] = layout();
    ASSERT_FALSE(host.signalsSeen.isEmpty());
    EXPECT_EQ(host.signalsSeen.constLast().arguments().value(0).toUInt(), next);
    EXPECT_GT(next, revision);
    ASSERT_GE(changed.children.size(), 4);
    // Once enabled, the entry is back at the default, so the key disappears instead of turning
    // true.
    EXPECT_FALSE(changed.children[3].properties.contains(QStringLiteral("enabled")));

    // A menu that is gone leaves an empty root, not a crash.
    menu.reset();
    EXPECT_TRUE(layout().second.children.isEmpty());
}
