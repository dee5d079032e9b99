#pragma once

#include "MatchWorker.h"
#include "SettingsFile.h"

#include <QListWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QTimer;

namespace tolm {

// The folders that match the text of the main window's text field, shown against the window's
// lower edge while the user types: computed off the main thread once typing pauses, shown in the
// lookup's order, picked with Down, Up and Enter or a click. The field keeps the focus and its
// text. At most Rows show at once, with a scroll bar over the rest; past Limit matches a last
// row says how many more there are.
class FolderMatchList : public QListWidget {
    Q_OBJECT

public:
    static constexpr std::size_t Rows = 12;
    static constexpr std::size_t Limit = 500;
    static constexpr int PauseMs = 150;

    // Lives in window, under field. allowed tells whether a list may show now.
    FolderMatchList(QComboBox* field, std::function<bool()> allowed, QWidget* window);

    void setQuery(MatchQuery query);
    // The search of the directory list at listPath in the lookup's order, from the lookup
    // cursor of settings, which it only reads.
    static MatchQuery listQuery(std::string listPath, SettingsFile settings);

    // A key pressed in the field: true when the list used it. Down moves into the list and on,
    // Up back and out of it, Enter on a candidate picks it, Esc closes the list or cancels the
    // one on its way. Enter without a candidate closes the list and is left to the window
    // (Start).
    bool takeKey(const QKeyEvent& event);

    // Closes the list and forgets any search under way.
    void dismiss();
    // Whether a list is on its way: the pause after an edit, or its search, has not ended.
    bool pending() const;

    // The typed text that the shown candidates belong to, and the candidates as list lines.
    const std::string& shownText() const { return m_shownText; }
    const std::vector<std::string>& candidates() const { return m_lines; }

    // The last row's text when more than Limit folders match: how many more, from total (all
    // the matches) when that is known.
    static QString moreText(std::optional<std::size_t> total);

    // The worker, for tests that wait for an answer.
    MatchWorker* worker() const { return m_worker; }

Q_SIGNALS:
    // A candidate was picked: the typed text it was found for and its list line.
    void picked(const std::string& text, const std::string& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    void textEdited(const QString& text);
    void pauseEnded();
    void answered(const std::string& text, const MatchAnswer& answer);
    void moveTo(int row);
    void pick(int row);
    bool recentListOpen() const;
    void place();

    QComboBox* const m_field;
    QWidget* const m_window;
    QWidget* m_recentPopup = nullptr;
    const std::function<bool()> m_allowed;
    QTimer* const m_pause;
    MatchWorker* const m_worker;
    bool m_searching = false; // a request is out and its answer not in
    std::string m_shownText;
    std::vector<std::string> m_lines; // the candidates: every row but the one that says more
};

} // namespace tolm
