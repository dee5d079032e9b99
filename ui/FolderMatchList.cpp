#include "FolderMatchList.h"

#include "FolderQuery.h"
#include "FormSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace tolm {

FolderMatchList::FolderMatchList(QComboBox* field, std::function<bool()> allowed, QWidget* window)
    // A window of its own under the main window: inside it the list would cover Start and the
    // modes. It never takes the keyboard, which stays in the field.
    : QListWidget(window)
    , m_field(field)
    , m_window(window)
    , m_allowed(std::move(allowed))
    , m_pause(new QTimer(this))
    // One more than the list holds, to know that there are more.
    , m_worker(new MatchWorker({}, Limit + 1, this))
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("MatchList"));
    setAccessibleName(QStringLiteral("Matching folders"));
    setAccessibleDescription(
        QStringLiteral("Folders that Start would open for the text, in that order"));
    // The field keeps the keyboard: the list is steered from there.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_WindowPropagation); // the window's palette and font
    setFont(field->font());
    // The row under the mouse is the one a click picks: it shows as current.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    connect(this, &QListWidget::entered, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() != currentRow()
            && index.row() < static_cast<int>(m_lines.size()))
            moveTo(index.row());
    });
    hide();

    m_pause->setSingleShot(true);
    m_pause->setInterval(PauseMs);
    connect(m_pause, &QTimer::timeout, this, &FolderMatchList::pauseEnded);
    connect(m_worker, &MatchWorker::answered, this, &FolderMatchList::answered);
    // Typing only: the text that the window itself sets (the recent folders) shows no list.
    connect(m_field->lineEdit(), &QLineEdit::textEdited, this, &FolderMatchList::textEdited);
    connect(
        this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(row(item)); });
    auto focus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || (now != m_field && !m_field->isAncestorOf(now)))
            dismiss();
    });
    // The window takes its widgets down one by one, and focus moves meanwhile.
    connect(m_field, &QObject::destroyed, this, [focus] { QObject::disconnect(focus); });
    // The recent-folders drop-down and this list never show together.
    m_recentPopup = m_field->view()->window();
    m_recentPopup->installEventFilter(this);
    // A list left behind where the window was is a list for nothing.
    m_window->installEventFilter(this);
}

void FolderMatchList::setQuery(MatchQuery query)
{
    m_worker->setQuery(std::move(query));
}

MatchQuery FolderMatchList::listQuery(std::string listPath, SettingsFile settings)
{
    return [query = FolderQuery(std::move(listPath)), settings = std::move(settings)](
               const std::string& text, std::size_t limit, std::stop_token stop) {
        FolderQuery::Result result = query.run(text, settings.readCursor(), limit, stop);
        MatchAnswer answer;
        answer.noList = result.status == FolderQuery::Status::NoList;
        for (FolderQuery::Match& match : result.matches)
            answer.lines.push_back(std::move(match.line));
        // Past the limit the list's index counts the rest for little.
        if (answer.lines.size() >= limit && !stop.stop_requested())
            answer.total = query.count(text);
        return answer;
    };
}

bool FolderMatchList::eventFilter(QObject* watched, QEvent* event)
{
    // Only the drop-down's own window: the Show events of this list's scroll bars come here too.
    if (watched == m_recentPopup && event->type() == QEvent::Show)
        dismiss();
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            dismiss();
            break;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

// Drawn as part of the field, which has the focus: in the colours of a focused list.
void FolderMatchList::initViewItemOption(QStyleOptionViewItem* option) const
{
    QListWidget::initViewItemOption(option);
    if (m_window->isActiveWindow())
        option->state |= QStyle::State_Active;
}

bool FolderMatchList::recentListOpen() const
{
    return m_field->view()->isVisible();
}

void FolderMatchList::textEdited(const QString& text)
{
    if (text.isEmpty()) {
        dismiss();
        return;
    }
    // Whatever was picked belongs to the old text: the user is back in the field.
    moveTo(-1);
    m_pause->start();
}

void FolderMatchList::pauseEnded()
{
    const QString text = m_field->currentText();
    if (text.isEmpty() || !m_allowed() || recentListOpen()) {
        dismiss();
        return;
    }
    m_searching = true;
    m_worker->request(lookupText(text));
}

void FolderMatchList::answered(const std::string& text, const MatchAnswer& answer)
{
    if (text != lookupText(m_field->currentText()))
        return; // typed on meanwhile: a newer search is due
    m_searching = false;
    if (!m_allowed() || recentListOpen() || answer.noList || answer.lines.empty()) {
        dismiss();
        return;
    }
    m_shownText = text;
    m_lines = answer.lines;
    const bool more = m_lines.size() > Limit;
    if (more)
        m_lines.resize(Limit);
    clear();
    for (const std::string& line : m_lines) {
        auto* item = new QListWidgetItem(
            QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), this);
        item->setToolTip(item->text());
    }
    if (more) {
        // Neither current nor picked: the keys and clicks pass it by.
        auto* item = new QListWidgetItem(moreText(answer.total), this);
        item->setFlags(Qt::NoItemFlags);
    }
    moveTo(-1);
    place();
    show();
    raise();
}

QString FolderMatchList::moreText(std::optional<std::size_t> total)
{
    // A count below the rows shown belongs to a list that changed between the two reads.
    if (!total || *total <= Limit)
        return QStringLiteral("More than %1 folders match: type more of the name").arg(Limit);
    const std::size_t further = *total - Limit;
    return further == 1
        ? QStringLiteral("1 more folder matches: type more of the name")
        : QStringLiteral("%1 more folders match: type more of the name").arg(qulonglong(further));
}

// Against the main window's lower edge, in line with the field, as many rows as there are
// candidates, Rows at most, or as the screen has room for; above the window when there is more
// room there.
void FolderMatchList::place()
{
    const int rowHeight = qMax(sizeHintForRow(0), 1);
    const int frame = 2 * frameWidth();
    const QRect outer = m_window->frameGeometry();
    QScreen* screen = m_window->screen();
    const QRect room = screen ? screen->availableGeometry() : outer;
    const int below = room.bottom() - outer.bottom() - frame;
    const int above = outer.top() - room.top() - frame;
    const int wanted = qMin(count(), static_cast<int>(Rows));
    const bool under = below >= qMin(wanted, 3) * rowHeight || below >= above;
    const int rows = qBound(1, qMin(wanted, (under ? below : above) / rowHeight), wanted);
    setVerticalScrollBarPolicy(rows < count() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = rows * rowHeight + frame;
    const QPoint left = m_window->mapToGlobal(m_field->pos());
    setGeometry(
        left.x(), under ? outer.bottom() + 1 : outer.top() - height, m_field->width(), height);
}

bool FolderMatchList::pending() const
{
    return m_pause->isActive() || m_searching;
}

void FolderMatchList::dismiss()
{
    m_pause->stop();
    m_searching = false;
    m_worker->cancel();
    if (isHidden())
        return;
    hide();
    clear();
    m_lines.clear();
    m_shownText.clear();
}

void FolderMatchList::moveTo(int row)
{
    if (row < 0) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(row);
    scrollToItem(item(row));
    // The keyboard stays in the field, so the view announces nothing itself.
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
}

void FolderMatchList::pick(int row)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    const std::string text = m_shownText;
    const std::string line = m_lines[static_cast<size_t>(row)];
    dismiss();
    Q_EMIT picked(text, line);
}

bool FolderMatchList::takeKey(const QKeyEvent& event)
{
    if (isHidden()) {
        // Esc in the pause before a list, or while its search runs, is meant for that list.
        if (event.key() == Qt::Key_Escape && pending()) {
            dismiss();
            return true;
        }
        return false;
    }
    const int current = currentRow();
    const bool plain = !(event.modifiers() & ~Qt::KeypadModifier);
    if (!plain && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up))
        return false; // Alt+Down opens the recent folders, which closes this list
    switch (event.key()) {
    case Qt::Key_Down:
        if (current + 1 < static_cast<int>(m_lines.size()))
            moveTo(current + 1);
        return true;
    case Qt::Key_Up:
        if (current >= 0)
            moveTo(current - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0) {
            pick(current);
            return true;
        }
        dismiss();
        return false;
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return false;
    }
}

} // namespace tolm
