#pragma once

#include "FolderSource.h"

#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tolm {

class QueryWorker;

// The bus name and object of the desktop-search provider.
inline constexpr const char* SearchProviderService = "org.tolm.SearchProvider";
inline constexpr const char* SearchProviderPath = "/org/tolm/SearchProvider";

// What both desktop searches get from Tolm, apart from their bus formats: the folders that the
// lookup would open for a text, and their opening. Every call restarts the idle countdown;
// when it runs out, idle() is emitted (the process then ends, and the bus starts it again).
class SearchProvider : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr size_t ResultLimit = 20;

    struct Result {
        QString id; // the host path
        QString name; // the folder's name
        int pass = 0;
    };

    // Brings up the main window in the Open Folder mode with text in its combo box; time is the
    // X11 timestamp of the user's action that asked for it, 0 when unknown.
    using PresentWindow = std::function<void(const QString& text, quint32 time)>;

    // source must outlive the provider.
    SearchProvider(FolderSource& source, PresentWindow presentWindow,
        std::chrono::milliseconds idleTime, QObject* parent = nullptr);

    // The lookup text of a desktop's search terms: the terms joined by single blanks.
    static QString textOf(const QStringList& terms);

    // The first ResultLimit folders that match text, in the lookup's order, a "/" standing for
    // the list's "\\" as in the terminal; none for an empty text, no list or no match. A host
    // path that is not UTF-8 cannot travel as a D-Bus string: it is left out, and its place
    // goes to the next match.
    std::vector<Result> search(const QString& text);

    // The arguments of a search's reply, made from its results.
    using Reply = std::function<QVariantList(const std::vector<Result>& results)>;
    // search(text) for the bus call being served, answered later: the list is read away from
    // the bus's thread, which goes on serving. A search that a newer one supersedes (the next
    // keystroke) is answered with no results. From an adaptor's slot only.
    void searchLater(const QString& text, Reply reply);

    // The name of the folder that a result id names.
    static QString nameOf(const QString& id);

    // Opens the folder of a result id as the lookup would for text. False when nothing opened.
    bool activate(const QString& id, const QString& text, bool explore);

    // The text of the last search that gave id (a KRunner Run carries no text), else the
    // folder's name.
    QString lastTextFor(const QString& id) const;
    void forgetTexts() { m_lastText.clear(); }

    void launchSearch(const QString& text, quint32 time);

Q_SIGNALS:
    void idle();

private:
    using Matches = std::optional<std::vector<FolderSource::Match>>;
    // The source's matches for the lookup text typed; on any thread.
    Matches lookUp(const std::string& typed);
    // The results of matches for text, remembered for lastTextFor.
    std::vector<Result> take(const QString& text, const Matches& matches);
    void touch();
    static void report(const std::exception& error);

    FolderSource& m_source;
    PresentWindow m_presentWindow;
    QTimer m_idle;
    QHash<QString, QString> m_lastText;
    QueryWorker* m_queries;
};

} // namespace tolm
