/*
 * Translates GNOME Shell's calls into calls on the shared provider. Both kinds of search go
 * through one helper, which starts a lookup and returns before its answer exists. A result's id is
 * its host path, so the shell can ask for the details of ids, or activate one, without anything
 * being kept here between calls.
 */
#include "GnomeSearchAdaptor.h"

#include "SearchProvider.h"

#include <QDBusMetaType>

namespace tolm {

GnomeSearchAdaptor::GnomeSearchAdaptor(SearchProvider* provider)
    : QDBusAbstractAdaptor(provider)
    , m_provider(provider)
{ }

void GnomeSearchAdaptor::registerTypes()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QStringList GnomeSearchAdaptor::resultSet(const QStringList& terms)
{
    m_provider->searchLater(
        SearchProvider::textOf(terms), [](const std::vector<SearchProvider::Result>& results) {
            QStringList ids;
            for (const SearchProvider::Result& result : results)
                ids << result.id;
            // One reply argument that holds the whole list, not one argument for each id.
            return QVariantList { ids };
        });
    return {}; // the reply comes later
}

QStringList GnomeSearchAdaptor::GetInitialResultSet(const QStringList& terms)
{
    return resultSet(terms);
}

// The previous results are not narrowed down: they are only the first twenty, and the lookup
// order starts at the cursor anyway.
QStringList GnomeSearchAdaptor::GetSubsearchResultSet(
    const QStringList& /*previousResults*/, const QStringList& terms)
{
    return resultSet(terms);
}

QList<QVariantMap> GnomeSearchAdaptor::GetResultMetas(const QStringList& identifiers)
{
    QList<QVariantMap> metas;
    for (const QString& id : identifiers) {
        // For the id /srv/music the name is music and the description the full path, which tells
        // folders of the same name apart.
        metas << QVariantMap { { QStringLiteral("id"), id },
            { QStringLiteral("name"), SearchProvider::nameOf(id) },
            { QStringLiteral("description"), id },
            { QStringLiteral("gicon"), QStringLiteral("folder") } };
    }
    return metas;
}

void GnomeSearchAdaptor::ActivateResult(
    const QString& identifier, const QStringList& terms, uint /*timestamp*/)
{
    m_provider->activate(identifier, SearchProvider::textOf(terms), false);
}

void GnomeSearchAdaptor::LaunchSearch(const QStringList& terms, uint timestamp)
{
    m_provider->launchSearch(SearchProvider::textOf(terms), timestamp);
}

} // namespace tolm
