/*
 * Puts a tray icon on the session bus as an object whose properties the host reads and whose slots
 * it calls. The constructor registers the D-Bus types, and publish() then exports the item and its
 * menu, takes the bus name and tells the watcher. The setters store their value at any time but
 * signal a change only once published. Clicks come in as slots and go through deliver() to the
 * handler given at construction.
 */
#include "StatusNotifierItem.h"

#include "DBusMenuExporter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QImage>
#include <QtEndian>

namespace tolm {

namespace {
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
// Counts up and never down, so two items of one process never share a bus name: process 4711 takes
// org.kde.StatusNotifierItem-4711-1, then -2.
int instances = 0;
} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SniImage& image)
{
    // The order of the fields is the wire format; the reading operator must take them in the same
    // order.
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.images << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.images >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

StatusNotifierItem::StatusNotifierItem(std::function<void(TrayMouse)> mouse, QObject* parent)
    : QObject(parent)
    , m_mouse(std::move(mouse))
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(++instances))
{
    registerTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    // A publish() that failed has already taken back its exports, so there is nothing to withdraw.
    if (!m_published)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(ItemPath);
    bus.unregisterObject(MenuPath);
    bus.unregisterService(m_service);
}

void StatusNotifierItem::registerTypes()
{
    qDBusRegisterMetaType<SniImage>();
    qDBusRegisterMetaType<SniImageList>();
    qDBusRegisterMetaType<SniToolTip>();
    DBusMenuExporter::registerTypes();
}

bool StatusNotifierItem::publish(QMenu* menu)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Made before the item is exported, because menu() names the real menu path only once m_menu
    // is set.
    if (menu)
        m_menu = new DBusMenuExporter(menu, this);
    const auto everything = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
        | QDBusConnection::ExportAllProperties;
    if (!bus.registerObject(ItemPath, this, everything))
        return false;
    if (m_menu && !bus.registerObject(MenuPath, m_menu, everything)) {
        bus.unregisterObject(ItemPath);
        return false;
    }
    // The name comes last, so whoever sees it on the bus finds both objects in place. Each failure
    // undoes the exports made before it.
    if (!bus.registerService(m_service)) {
        bus.unregisterObject(ItemPath);
        bus.unregisterObject(MenuPath);
        return false;
    }
    m_published = true;
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    if (!m_published)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // The answer is not looked at: without a watcher the item stays published and can be announced
    // later by another call.
    QDBusConnection::sessionBus().asyncCall(call);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_pixmaps.clear();
    for (int size : { 16, 22, 32, 48 }) {
        // The picture may differ in size from what was asked for, so its own width and height are
        // sent. An empty icon gives null images, which are skipped and leave the list empty.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniImage picture { image.width(), image.height(), {} };
        // ARGB32 takes four bytes a pixel and its lines have no padding, so the whole image fits
        // exactly: 22 by 22 pixels make 1936 bytes.
        picture.pixels.resize(qsizetype(image.sizeInBytes()));
        auto* out = reinterpret_cast<quint32*>(picture.pixels.data());
        for (int y = 0; y < image.height(); ++y) {
            // Each pixel is a number in the machine's byte order; 0xFF102030 must leave as the
            // bytes FF 10 20 30 on every machine.
            const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(in[x]);
        }
        m_pixmaps << picture;
    }
    if (m_published)
        Q_EMIT NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    if (m_published)
        Q_EMIT NewToolTip();
}

SniToolTip StatusNotifierItem::toolTip() const
{
    // The text travels as the title of the tip; the icon name, pictures and body stay empty.
    return { {}, {}, m_toolTip, {} };
}

QDBusObjectPath StatusNotifierItem::menu() const
{
    // An object path may not be empty, so an item without a menu names one where nothing is
    // exported.
    return QDBusObjectPath(m_menu ? MenuPath : QStringLiteral("/NO_DBUSMENU"));
}

// The host waits for the answer; what a click does (a window shown, a message box) follows it.
void StatusNotifierItem::deliver(TrayMouse action)
{
    // Queued on this object, so a click still waiting when the item is destroyed is dropped and
    // never reaches the handler.
    QMetaObject::invokeMethod(
        this, [this, action] { m_mouse(action); }, Qt::QueuedConnection);
}

void StatusNotifierItem::Activate(int, int)
{
    // No double click comes from here: two quick activations arrive as two LeftUp actions.
    deliver(TrayMouse::LeftUp);
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    deliver(TrayMouse::MiddleUp);
}

// The host draws the exported menu itself; the program opens none of its own.
void StatusNotifierItem::ContextMenu(int, int)
{
    deliver(TrayMouse::RightUp);
}

// Does nothing, but must exist: the host's call would otherwise be answered with an unknown-method
// error.
void StatusNotifierItem::Scroll(int, const QString&) { }

} // namespace tolm
