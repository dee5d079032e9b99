#pragma once

#include "TrayShell.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;

namespace tolm {

class DBusMenuExporter;

// An icon picture as StatusNotifierItem sends it: ARGB32 in network byte order (iiay).
struct SniImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using SniImageList = QList<SniImage>;

// The tool tip (s a(iiay) s s): icon name, pictures, title, text.
struct SniToolTip {
    QString iconName;
    SniImageList images;
    QString title;
    QString text;
};

// The program's own StatusNotifierItem, for a host that comes after Qt has settled on an XEmbed
// icon or none (Qt looks for a host once, as the first icon is made): the icon, the tool tip,
// "Tolm" as its title and the menu exported for the host to draw, on the session bus, told to
// the org.kde.StatusNotifierWatcher. Main thread only.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(tolm::SniImageList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ iconName)
    Q_PROPERTY(tolm::SniImageList OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ iconName)
    Q_PROPERTY(tolm::SniImageList AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ iconName)
    Q_PROPERTY(tolm::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // mouse gets the host's clicks, after the host's call has had its answer.
    explicit StatusNotifierItem(std::function<void(TrayMouse)> mouse, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    static void registerTypes();

    // Takes a name of its own on the session bus and exports the item and its menu; false
    // without a bus. Then tells the watcher, as again after a watcher's restart.
    bool publish(QMenu* menu);
    void registerWithWatcher();

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);

    QString serviceName() const { return m_service; }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("tolmwin"); }
    QString title() const { return QStringLiteral("Tolm"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return {}; }
    SniImageList iconPixmap() const { return m_pixmaps; }
    SniImageList noPixmap() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void deliver(TrayMouse action);

    std::function<void(TrayMouse)> m_mouse;
    QString m_service;
    DBusMenuExporter* m_menu = nullptr;
    SniImageList m_pixmaps;
    QString m_toolTip;
    bool m_published = false;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniImage& image);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

} // namespace tolm

Q_DECLARE_METATYPE(tolm::SniImage)
Q_DECLARE_METATYPE(tolm::SniImageList)
Q_DECLARE_METATYPE(tolm::SniToolTip)
