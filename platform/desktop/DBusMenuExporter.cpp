/*
 * Answers a host's D-Bus calls about one QMenu and passes its clicks back to the actions. A change
 * to an entry raises the revision and emits LayoutUpdated; GetLayout then builds the new layout
 * from the live actions through propertiesOf. Event finds the action by its id and queues the
 * trigger. No copy of the entries is kept: an id is the entry's position in the menu, and the
 * stream operators carry the structures over the bus.
 */
#include "DBusMenuExporter.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusMetaType>
#include <QMenu>

namespace tolm {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The children travel as an array of variants, since a D-Bus signature cannot describe a
    // structure that contains itself. Wrapping a child leads back into this operator, so its type
    // must be registered first.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // Reading into an item that was used before must replace its children, not add to them.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutItem node;
        // The variant holds the child still marshalled, as a QDBusArgument, and this operator
        // reads it in turn, down to nodes without children.
        child.variant().value<QDBusArgument>() >> node;
        item.children << node;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
{
    // Comes before the null check, so that an exporter without a menu can still marshal its
    // replies.
    registerTypes();
    if (!menu)
        return;
    // Connects the actions present now, so the menu must be filled before it is exported for later
    // changes to be announced.
    for (QAction* action : menu->actions()) {
        connect(action, &QAction::changed, this, &DBusMenuExporter::changed);
        connect(action, &QAction::toggled, this, &DBusMenuExporter::changed);
    }
}

void DBusMenuExporter::registerTypes()
{
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<QList<DBusMenuLayoutItem>>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<QList<DBusMenuItem>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    qDBusRegisterMetaType<QList<int>>();
}

// The host asks for the layout again: entries are few, so any change is a new layout.
void DBusMenuExporter::changed()
{
    // Raised before it is sent, so a GetLayout that follows returns the same number: 1 at the
    // start, 2 after the first change. Parent 0 is the root, meaning the whole layout.
    Q_EMIT LayoutUpdated(++m_revision, 0);
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    // Ids count from 1 because 0 is the root: id 3 is the action at index 2. Inserting or removing
    // an action shifts the ids after it. A destroyed menu leaves m_menu null, and then no id is
    // found.
    if (!m_menu || id < 1 || id > m_menu->actions().size())
        return nullptr;
    return m_menu->actions().at(id - 1);
}

QVariantMap DBusMenuExporter::propertiesOf(const QAction& action)
{
    QVariantMap properties;
    if (action.isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        // dbusmenu marks the mnemonic with an underscore and doubles a plain one.
        QString label = action.text();
        // The order matters. Plain underscores are doubled before a mnemonic becomes one, and "&&"
        // is parked as \x01 so that the single "&" step does not touch it: "A_b && &Quit" becomes
        // "A__b & _Quit".
        label.replace(QLatin1Char('_'), QStringLiteral("__"));
        label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        label.replace(QLatin1Char('&'), QLatin1Char('_'));
        label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        properties.insert(QStringLiteral("label"), label);
    }
    if (!action.isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (!action.isVisible())
        properties.insert(QStringLiteral("visible"), false);
    if (action.isCheckable()) {
        // An action in an exclusive group shows as a radio entry, any other checkable one as a
        // check mark.
        const bool radio = action.actionGroup() && action.actionGroup()->isExclusive();
        properties.insert(QStringLiteral("toggle-type"),
            radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    return properties;
}

uint DBusMenuExporter::GetLayout(
    int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout)
{
    // An unknown id gets a node without properties or children. Depth 0 leaves the root's children
    // out; any other depth, negative ones included, gives them all, as the menu is exported with
    // one level. The requested property names are not used as a filter.
    layout = DBusMenuLayoutItem { parentId, {}, {} };
    if (parentId == 0) {
        layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        if (m_menu && recursionDepth != 0) {
            const QList<QAction*> actions = m_menu->actions();
            for (qsizetype i = 0; i < actions.size(); ++i)
                layout.children << DBusMenuLayoutItem { int(i + 1), propertiesOf(*actions[i]), {} };
        }
    } else if (QAction* action = actionOf(parentId)) {
        layout.properties = propertiesOf(*action);
    }
    return m_revision;
}

QList<DBusMenuItem> DBusMenuExporter::GetGroupProperties(const QList<int>& ids, const QStringList&)
{
    // Unknown ids are left out, so the result can be shorter than ids and must be matched by id,
    // not by position.
    QList<DBusMenuItem> items;
    for (int id : ids)
        if (QAction* action = actionOf(id))
            items << DBusMenuItem { id, propertiesOf(*action) };
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    QAction* action = actionOf(id);
    return QDBusVariant(action ? propertiesOf(*action).value(name) : QVariant());
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    QAction* action = actionOf(id);
    // Other events and clicks on a disabled entry are dropped without an error. The action is the
    // receiver of the queued call, so if it is destroyed first, nothing is triggered.
    if (!action || eventId != QLatin1String("clicked") || !action->isEnabled())
        return;
    // The host waits for this reply: what the entry does (a message box, say) comes after it.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events)
{
    // Collects the ids that name no entry; the other events are still handled. An event that Event
    // ignores, such as a click on a disabled entry, is not reported here.
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (actionOf(event.id))
            Event(event.id, event.eventId, event.data, event.timestamp);
        else
            unknown << event.id;
    }
    return unknown;
}

bool DBusMenuExporter::AboutToShow(int)
{
    // False tells the host that its layout needs no refresh before showing: changes are announced
    // through LayoutUpdated instead.
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>&, QList<int>& idErrors)
{
    // Both lists come back empty, whatever ids were asked about: no entry needs an update and none
    // is reported as unknown.
    idErrors.clear();
    return {};
}

} // namespace tolm
