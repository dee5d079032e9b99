#include "KRunnerAdaptor.h"

#include "SearchProvider.h"

#include <QDBusMetaType>
#include <QUrl>

namespace tolm {

namespace {
// KRunner's kinds of match: an exact one, and one that is only possible.
constexpr int ExactMatch = 100;
constexpr int PossibleMatch = 20;
// The relevance of the first exact match: below the 1 of the applications' runner.
constexpr double TopRelevance = 0.9;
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

RemoteMatches KRunnerAdaptor::Match(const QString& query)
{
    RemoteMatches matches;
    const std::vector<SearchProvider::Result> results = m_provider->search(query);
    for (size_t i = 0; i < results.size(); ++i) {
        const SearchProvider::Result& result = results[i];
        // KRunner sorts by kind, then relevance: each pass below the one before, and within a
        // pass the lookup's order. An application whose name is the text is an exact match of
        // relevance 1 too; a folder of that name stays below it, since Enter on the name of a
        // program is meant to start the program.
        double relevance = TopRelevance - 0.3 * (result.pass - 1) - 0.001 * double(i);
        matches << RemoteMatch { result.id, result.name, QStringLiteral("folder"),
            result.pass == 1 ? ExactMatch : PossibleMatch, relevance,
            { { QStringLiteral("subtext"), result.id },
                { QStringLiteral("urls"),
                    QStringList { QUrl::fromLocalFile(result.id).toString() } } } };
    }
    return matches;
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
