#pragma once

#include <QDBusAbstractAdaptor>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tolm {

class SearchProvider;

// org.gnome.Shell.SearchProvider2 on the provider's object: the results of the GNOME Shell
// overview's search.
class GnomeSearchAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    // Becomes a child of provider, whose object it serves.
    explicit GnomeSearchAdaptor(SearchProvider* provider);

    // The bus types of the interface; once per process, before the object is registered.
    static void registerTypes();

public Q_SLOTS:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    QStringList resultSet(const QStringList& terms);

    SearchProvider* m_provider;
};

} // namespace tolm
