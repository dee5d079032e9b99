#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// A desktop's StatusNotifierWatcher with one host, for end-to-end tests: it takes the items that
// register, and acts as the host that reads an item's exported menu and calls the item.
class StatusNotifierHost : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Called once with the service of the first item that registers.
    explicit StatusNotifierHost(std::function<void(const QString& service)> itemRegistered);

    bool hostRegistered() const { return m_hostRegistered; }
    // Until then the watcher has no host, as a panel's watcher that starts before its host.
    void setHostRegistered(bool registered);
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    // The entries of the item's exported menu, one line each: label|type|enabled|toggle|state.
    // Empty with a reason on standard error when the item exports none.
    static QStringList menuLayout(const QString& service);
    // Clicks the entry of that label; false when there is none.
    static bool clickEntry(const QString& service, const QString& label);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    std::function<void(const QString&)> m_itemRegistered;
    QStringList m_items;
    bool m_hostRegistered = true;
};
