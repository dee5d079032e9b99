#include "KRunnerAdaptor.h"

#include "SearchProvider.h"

#include <QDBusMetaType>
#include <QUrl>

namespace tolm {

namespace {
// KRunner sorts by the kind of match first, then by relevance, and raises the relevance of
// what was launched from it before by up to 0.5. The applications' runner gives its matches
// the kinds PossibleMatch (20) and above: a kind just below keeps every folder under every
// application, whatever was launched.
constexpr int FolderKind = 19;
// Steps of relevance that the raise cannot bridge: launches never reorder the folders.
constexpr double RelevanceStep = 0.5;
} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const RemoteMatch& match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.categoryRelevance
             << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteMatch& match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.categoryRelevance
        >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const RemoteAction& action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteAction& action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

KRunnerAdaptor::KRunnerAdaptor(SearchProvider* provider)
    : QDBusAbstractAdaptor(provider)
    , m_provider(provider)
{ }

void KRunnerAdaptor::registerTypes()
{
    qDBusRegisterMetaType<RemoteMatch>();
    qDBusRegisterMetaType<RemoteMatches>();
    qDBusRegisterMetaType<RemoteAction>();
    qDBusRegisterMetaType<RemoteActions>();
}

RemoteActions KRunnerAdaptor::Actions()
{
    return { { QString::fromLatin1(ExploreAction), QStringLiteral("Open with Explorer view"),
        QStringLiteral("folder-open") } };
}

RemoteMatches KRunnerAdaptor::remoteMatches(const std::vector<SearchProvider::Result>& results)
{
    RemoteMatches matches;
    for (size_t i = 0; i < results.size(); ++i) {
        const SearchProvider::Result& result = results[i];
        // The lookup's order, which has each pass below the one before. Enter on the name of a
        // program is meant to start the program, even where a folder has that name.
        const double relevance = RelevanceStep * double(results.size() - i);
        matches << RemoteMatch { result.id, result.name, QStringLiteral("folder"), FolderKind,
            relevance,
            { { QStringLiteral("subtext"), result.id },
                { QStringLiteral("urls"),
                    QStringList { QUrl::fromLocalFile(result.id).toString() } } } };
    }
    return matches;
}

RemoteMatches KRunnerAdaptor::Match(const QString& query)
{
    m_provider->searchLater(query, [](const std::vector<SearchProvider::Result>& results) {
        return QVariantList { QVariant::fromValue(remoteMatches(results)) };
    });
    return {}; // the reply comes later
}

void KRunnerAdaptor::Run(const QString& matchId, const QString& actionId)
{
    m_provider->activate(
        matchId, m_provider->lastTextFor(matchId), actionId == QLatin1String(ExploreAction));
}

void KRunnerAdaptor::Teardown()
{
    m_provider->forgetTexts();
}

} // namespace tolm
