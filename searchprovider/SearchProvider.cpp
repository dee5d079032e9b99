/*
 * Searches the folder source for the desktop adaptors and opens what they pick. A search runs
 * either at once or on the query worker; both ways end in the same step, which turns matches into
 * results and records the text that found them. Each search replaces that record, and the lookup
 * itself does not touch it, so it can run on another thread.
 */
#include "SearchProvider.h"

#include "FolderQuery.h"
#include "QueryWorker.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>

#include <cstdio>
#include <exception>

namespace tolm {

SearchProvider::SearchProvider(FolderSource& source, PresentWindow presentWindow,
    std::chrono::milliseconds idleTime, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_presentWindow(std::move(presentWindow))
    , m_queries(new QueryWorker(this))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTime);
    connect(&m_idle, &QTimer::timeout, this, &SearchProvider::idle);
    m_idle.start();
}

// A read or write error ends the one call; the desktop's search has no place for a message.
void SearchProvider::report(const std::exception& error)
{
    std::fprintf(stderr, "tolmwin search-provider: %s\n", error.what());
}

void SearchProvider::touch()
{
    // Starting a running timer begins its interval again, so idle comes only after a full idleTime
    // without such a call.
    m_idle.start();
}

QString SearchProvider::textOf(const QStringList& terms)
{
    return terms.join(QLatin1Char(' '));
}

std::vector<SearchProvider::Result> SearchProvider::search(const QString& text)
{
    touch();
    if (text.isEmpty())
        return take(text, std::nullopt);
    return take(text, lookUp(FolderQuery::listText(text.toStdString())));
}

void SearchProvider::searchLater(const QString& text, Reply reply)
{
    touch();
    setDelayedReply(true);
    // Shared by both lambdas: the worker's thread fills it before the end is queued to the
    // provider's thread, which then reads it.
    auto found = std::make_shared<Matches>();
    std::function<void()> lookup;
    // An empty text leaves lookup empty but still goes through the worker, so it supersedes an
    // older search.
    if (!text.isEmpty())
        lookup = [this, found, typed = FolderQuery::listText(text.toStdString())] {
            *found = lookUp(typed);
        };
    // message() and connection() describe the call only while the slot runs, hence the copies kept
    // for the reply.
    m_queries->run(std::move(lookup),
        [this, found, text, call = message(), bus = connection(), reply = std::move(reply)](
            bool superseded) {
            const std::vector<Result> results = take(text, superseded ? Matches() : *found);
            bus.send(call.createReply(reply(results)));
        });
}

SearchProvider::Matches SearchProvider::lookUp(const std::string& typed)
{
    // Caught here because an exception that left the worker's thread would end the process.
    try {
        // A host path that is not UTF-8 cannot travel as a D-Bus string.
        return m_source.matches(typed, ResultLimit, [](const std::string& hostPath) {
            return QString::fromStdString(hostPath).toStdString() == hostPath;
        });
    } catch (const std::exception& error) {
        report(error);
        return std::nullopt;
    }
}

std::vector<SearchProvider::Result> SearchProvider::take(
    const QString& text, const Matches& matches)
{
    std::vector<Result> results;
    m_lastText.clear();
    if (!matches)
        return results;
    for (const FolderSource::Match& match : *matches) {
        QString id = QString::fromStdString(match.hostPath);
        m_lastText.insert(id, text);
        results.push_back({ id, nameOf(id), match.pass });
    }
    return results;
}

QString SearchProvider::nameOf(const QString& id)
{
    // The id /srv/music gives music. For / the part after the slash is empty, so the id itself is
    // the name.
    qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    QString name = id.mid(slash + 1);
    return name.isEmpty() ? id : name;
}

bool SearchProvider::activate(const QString& id, const QString& text, bool explore)
{
    touch();
    if (text.isEmpty())
        return false;
    try {
        return m_source.open(id.toStdString(), FolderQuery::listText(text.toStdString()), explore);
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
}

QString SearchProvider::lastTextFor(const QString& id) const
{
    return m_lastText.value(id, nameOf(id));
}

void SearchProvider::launchSearch(const QString& text, quint32 time)
{
    touch();
    if (m_presentWindow)
        m_presentWindow(text, time);
}

} // namespace tolm
