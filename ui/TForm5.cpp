/*
 * Shows the matches of a file search in a window of fixed size and runs the checked commands on
 * the entry that is current in the list. A find job hands its output to m_sink, and a flush on the
 * main thread brings it into the controls. findStarted takes the main window out of use and
 * findEnded leaves it that way, so that the user can work through the results first. Close, Exit
 * and the title bar's close box all end in FormCloseQuery, which gives the main window back. The
 * main window and the job are reached through hooks, each tested before its call because it may be
 * empty.
 */
#include "TForm5.h"

#include "CommandLineService.h"
#include "FindResultsModel.h"
#include "FindResultsSink.h"
#include "FindResultsView.h"
#include "FormSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tolm {

namespace {

// The controls sit at absolute positions within this area, so the window must not be resizable.
// Panel3, for example, spans the full 577 pixels and ends at 352 + 17 = 369, just above the lower
// edge.
constexpr int clientWidth = 577;
constexpr int clientHeight = 371;

QLabel* makePanel(QWidget* parent, const QString& caption = QString())
{
    auto* panel = new QLabel(caption, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

} // namespace

// The controls are created in the order of their declaration in the class, whatever the order
// written here. GroupBox1 must stay declared before the check boxes, which take it as their
// parent, and m_sink after the controls, as it is given the window itself. CustomizeWindowHint
// drops the default title bar buttons, so that just the ones named here appear.
TForm5::TForm5(CommandLineService& commands, MessageBoxService& messages, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , results(new FindResultsModel(ItemHeight, this))
    , ListBox1(new FindResultsView(this))
    , Panel1(makePanel(this))
    , GroupBox1(new QGroupBox(QStringLiteral("Options"), this))
    , CheckBox1(new QCheckBox(QStringLiteral("Open folder containing selected file"), GroupBox1))
    , CheckBox3(new QCheckBox(QStringLiteral("Open folder with explorer"), GroupBox1))
    , CheckBox2(
          new QCheckBox(QStringLiteral("Start selected file with associated viewer"), GroupBox1))
    , Panel2(makePanel(this))
    , ProgressBar1(new QProgressBar(this))
    , Label1(new QLabel(QStringLiteral("Matches Found : "), this))
    , Button3(new QPushButton(QStringLiteral("Stop"), this))
    , Button2(new QPushButton(QStringLiteral("E&xit"), this))
    , Button1(new QPushButton(QStringLiteral("&Close"), this))
    , Panel3(makePanel(
          this, QStringLiteral("Doubleclicking a file / pathname will execute selected option")))
    , m_commands(commands)
    , m_messages(messages)
    , m_sink(std::make_unique<FindResultsSink>(*this))
{
    setUpSecondaryWindow(this, QStringLiteral("Form5"),
        QStringLiteral("Tolm for Windows 95 FileFind"), formFont(QStringLiteral("System"), 13));
    setFixedSize(clientWidth, clientHeight);
    const std::pair<QWidget*, const char*> names[] = { { ListBox1, "ListBox1" },
        { Panel1, "Panel1" }, { GroupBox1, "GroupBox1" }, { CheckBox1, "CheckBox1" },
        { CheckBox3, "CheckBox3" }, { CheckBox2, "CheckBox2" }, { Panel2, "Panel2" },
        { ProgressBar1, "ProgressBar1" }, { Label1, "Label1" }, { Button3, "Button3" },
        { Button2, "Button2" }, { Button1, "Button1" }, { Panel3, "Panel3" } };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    layOut();

    ListBox1->setModel(results);
    // Several entries can be selected at once, but the actions and Copy Path read the current
    // index, so they work on one entry.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Two filters are needed because Qt sends key presses to the list itself and mouse events to
    // its viewport.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    auto* copyPath = new QAction(QStringLiteral("Copy Path"), ListBox1);
    copyPath->setShortcut(QKeySequence::Copy);
    // With this context Ctrl+C triggers the action while the list has the focus, and not from
    // other controls of the window.
    copyPath->setShortcutContext(Qt::WidgetShortcut);
    copyPath->setShortcutVisibleInContextMenu(true);
    connect(copyPath, &QAction::triggered, this, &TForm5::CopyPathClick);
    ListBox1->addAction(copyPath);
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one. The signal covers moves by keyboard as well as by
    // mouse.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                ListBox1Click();
        });

    connect(Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);

    Button3->setEnabled(false);
}

// A find job writes into this window to its last step: it goes first.
TForm5::~TForm5()
{
    // The members are destroyed after this body, m_sink first as the last one declared, so a job
    // still writing to it has to be gone by now. Nothing is flushed, since the window will not be
    // seen again.
    if (jobRunning() && m_mainWindowSide.killAll)
        m_mainWindowSide.killAll();
}

// The group box's title sits on its frame line, whose height the style and the title's font
// decide: where the line reaches the first option box, the boxes move down by as much, closing
// up their spacing to stay inside the frame. A style whose indicator is taller than the boxes
// (Adwaita's) gets boxes as tall as it, so that none loses its lower edge.
void TForm5::clearOptionsFrameLine()
{
    // The style and its fonts must be applied before the measuring, or contentsRect would not yet
    // show where the frame line lies.
    GroupBox1->ensurePolished();
    const QRect inside = GroupBox1->contentsRect();
    QCheckBox* const boxes[] = { CheckBox1, CheckBox3, CheckBox2 };
    int height = 0;
    for (QCheckBox* box : boxes) {
        box->ensurePolished();
        height = qMax(height,
            qMax(box->height(),
                box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box)));
    }
    for (QCheckBox* box : boxes)
        box->resize(box->width(), height);
    // With boxes 17 high and a frame line above y 15, top is 16, bottom 81 and step (81 - 16 - 17)
    // / 2 = 24, which leaves the boxes at 16, 40 and 64. If inside.top() is 19, top becomes 20 and
    // step 22: the boxes go to 20, 42 and 64, and the last one still ends at 81.
    const int top = qMax(16, inside.top() + 1);
    const int bottom = qMin(64 + height, inside.bottom());
    // The outer qMax keeps the boxes from overlapping and wins over the lower limit when there is
    // too little room for both.
    const int step = qMax(height, qMin(24, (bottom - top - height) / 2));
    for (int i = 0; i < 3; ++i)
        boxes[i]->move(boxes[i]->x(), top + i * step);
}

void TForm5::layOut()
{
    const QFont listFont = formFont(QStringLiteral("Times New Roman"), 13);
    ListBox1->setGeometry(8, 8, 561, 177);
    ListBox1->setFont(listFont);
    ListBox1->setRowHeight(ItemHeight);
    useReadableText(ListBox1);
    Panel1->setGeometry(8, 192, 561, 33);
    Panel1->setFont(listFont);
    useReadableText(Panel1);

    GroupBox1->setGeometry(208, 224, 361, 89);
    CheckBox1->setGeometry(16, 16, 265, 17);
    CheckBox1->setFont(formFont(QStringLiteral("System"), 13, true));
    useReadableText(CheckBox1);
    CheckBox3->setGeometry(16, 40, 337, 17);
    CheckBox2->setGeometry(16, 64, 289, 17);
    // Comes after the three setGeometry calls, because it starts from the heights and x positions
    // set there.
    clearOptionsFrameLine();

    Panel2->setGeometry(8, 232, 145, 25);
    ProgressBar1->setGeometry(8, 256, 145, 9);
    ProgressBar1->setRange(0, FindProgress::BarMaximum);
    ProgressBar1->setTextVisible(false);
    Label1->setGeometry(8, 296, 111, 16);

    Button3->setGeometry(288, 320, 91, 25);
    Button2->setGeometry(384, 320, 89, 25);
    Button1->setGeometry(480, 320, 89, 25);
    Panel3->setGeometry(0, 352, 577, 17);
    Panel3->setFont(formFont(QStringLiteral("MS Sans Serif"), 13));
    useReadableText(Panel3);

    ListBox1->setAccessibleName(QStringLiteral("Files found"));
    ListBox1->setAccessibleDescription(
        QStringLiteral("Double click or Enter on an entry runs the option that is checked below"));
    Panel1->setAccessibleName(QStringLiteral("Selected entry"));
    Panel2->setAccessibleName(QStringLiteral("Find state"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progress of the find"));
    Panel3->setAccessibleName(QStringLiteral("Status"));

    for (QPushButton* button : { Button1, Button2, Button3 })
        button->setAutoDefault(false);
    // setTabOrder links two widgets at a time, so the loop chains each one to its predecessor. Tab
    // therefore starts from Close and not from the list.
    QWidget* order[] = { Button1, Button2, CheckBox1, CheckBox3, CheckBox2, ListBox1, Button3 };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm5::setMainWindowSide(MainWindowSide mainWindowSide)
{
    m_mainWindowSide = std::move(mainWindowSide);
}

FindSink& TForm5::findSink()
{
    // The sink is made once in the constructor and not replaced, so a job may keep this reference
    // as long as the window lives.
    return *m_sink;
}

void TForm5::closeJobListFile()
{
    // The file is let go by putting an empty ListFile in its place. Both findEnded and
    // endRunningJob come through here.
    m_jobList = ListFile();
}

void TForm5::setProgressRange(std::uint64_t lines)
{
    // A new FindProgress for each list makes a second find start without the counts of the first.
    m_progress = FindProgress(lines);
    // Qt shows a range of 0 to 0 as a busy indicator; an empty list shows an empty bar instead.
    ProgressBar1->setRange(0, std::max(1, m_progress.maximum()));
}

void TForm5::flushFindUpdates()
{
    m_sink->flush();
}

void TForm5::findEnded()
{
    // Flushing first lets the last matches and status texts appear before the job counts as
    // finished.
    flushFindUpdates();
    closeJobListFile();
    Button3->setEnabled(false);
}

// The tray icon, the busy state and the main window changed here stay so after the job ends. Any
// new way of leaving this window must undo all three, as FormCloseQuery does.
void TForm5::findStarted()
{
    Button3->setEnabled(true);
    if (m_mainWindowSide.setTrayActive)
        m_mainWindowSide.setTrayActive(false);
    if (m_mainWindowSide.threadSafetyOn)
        m_mainWindowSide.threadSafetyOn();
    setMainWindowEnabled(false);
}

void TForm5::showFindMessage(BoxKind kind, const std::string& text)
{
    m_messages.show(kind, text, BoxButtons::Ok);
}

// CheckBox3 is not reset, so the user's choice there lasts from one showing to the next, while the
// other two boxes return to their defaults.
void TForm5::FormShow()
{
    results->clear();
    Panel1->clear(); // a new list, and nothing in it picked yet
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
}

// Without a threadCount hook no job counts as running, so a window on its own closes without
// trying to kill one.
bool TForm5::jobRunning() const
{
    return m_mainWindowSide.threadCount && m_mainWindowSide.threadCount() > 0;
}

// Kills the find job where it stands. What it handed over before it went is shown first, so
// that nothing of it lands after the caller's own changes.
void TForm5::endRunningJob()
{
    // The kill comes before the flush, so that the job can add nothing after it, and before the
    // list file is closed, so that the job no longer uses it.
    if (m_mainWindowSide.killAll)
        m_mainWindowSide.killAll();
    m_sink->flush();
    closeJobListFile();
}

void TForm5::setMainWindowEnabled(bool enabled)
{
    if (m_mainWindowSide.mainWindow)
        m_mainWindowSide.mainWindow->setEnabled(enabled);
}

void TForm5::ListBox1Click()
{
    const QModelIndex current = ListBox1->currentIndex();
    if (current.isValid())
        showEntry(results->entry(current.row()));
}

void TForm5::showEntry(const std::string& entry)
{
    Panel1->setText(QString::fromStdString(entry));
    // Paints at once instead of at the next turn of the event loop, so the entry is visible before
    // the command that follows is run.
    Panel1->repaint();
}

void TForm5::ListBox1DblClick()
{
    const QModelIndex current = ListBox1->currentIndex();
    if (!current.isValid())
        return;
    // The copy keeps the same entry for all the commands below, even if the list changes between
    // them.
    const std::string entry = results->entry(current.row());
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked() && !CheckBox3->isChecked()) {
        m_messages.show(BoxKind::Information, "What am I supposed to do ?", BoxButtons::Ok);
        return;
    }
    // The order of the actions is not the order of the boxes on the screen.
    if (CheckBox2->isChecked()) {
        // The three tests are independent, so one double click can run up to three commands. With
        // CheckBox2 and CheckBox1 checked, Start runs first and Select second.
        showEntry(entry);
        m_commands.run({ CommandRequest::Verb::Start, entry }, ShowMode::Hide);
    }
    if (CheckBox3->isChecked()) {
        showEntry(entry);
        m_commands.run({ CommandRequest::Verb::SelectExplore, entry }, ShowMode::Normal);
    }
    if (CheckBox1->isChecked()) {
        showEntry(entry);
        m_commands.run({ CommandRequest::Verb::Select, entry }, ShowMode::Normal);
    }
}

void TForm5::ListBox1KeyPress(char key)
{
    if (key == '\r' && ListBox1->currentIndex().isValid())
        ListBox1DblClick();
}

void TForm5::CopyPathClick()
{
    const QModelIndex current = ListBox1->currentIndex();
    // With no current entry, no hook or no host path for the entry, the clipboard keeps what it
    // held.
    if (!current.isValid() || !m_mainWindowSide.hostPathOf)
        return;
    if (std::optional<std::string> host
        = m_mainWindowSide.hostPathOf(results->entry(current.row())))
        QGuiApplication::clipboard()->setText(QString::fromStdString(*host));
}

void TForm5::Button3Click()
{
    endRunningJob();
    Button3->setEnabled(false);
    // Set after endRunningJob has flushed, since a status text still waiting there could otherwise
    // replace "Stopped". The matches found so far stay in the list, and the main window stays
    // disabled until this window closes.
    Panel2->setText(QStringLiteral("Stopped"));
    ProgressBar1->setValue(0);
    Panel2->repaint();
    ListBox1->setFocus();
}

void TForm5::Button1Click()
{
    if (jobRunning())
        endRunningJob();
    setMainWindowEnabled(true);
    if (m_mainWindowSide.setTrayActive)
        m_mainWindowSide.setTrayActive(true);
    if (m_mainWindowSide.threadSafetyOff)
        m_mainWindowSide.threadSafetyOff();
    // close() leads to FormCloseQuery, which calls the tray and busy state hooks again, so they
    // must bear being called twice in a row.
    results->clear();
    close();
}

void TForm5::Button2Click()
{
    if (jobRunning())
        endRunningJob();
    if (m_mainWindowSide.setTrayActive)
        m_mainWindowSide.setTrayActive(true);
    if (m_mainWindowSide.threadSafetyOff)
        m_mainWindowSide.threadSafetyOff();
    // The exit operation runs while the main window is still disabled; it is enabled again by
    // FormCloseQuery, through the close() below.
    if (m_mainWindowSide.exitOperation)
        m_mainWindowSide.exitOperation();
    close();
}

// Undoes findStarted also for the title bar's close box, which passes through neither button
// handler. It returns true on every path, so closing is not refused.
bool TForm5::FormCloseQuery()
{
    if (m_mainWindowSide.threadSafetyOff)
        m_mainWindowSide.threadSafetyOff();
    if (jobRunning())
        endRunningJob();
    if (m_mainWindowSide.setTrayActive)
        m_mainWindowSide.setTrayActive(true);
    setMainWindowEnabled(true);
    return true;
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored. Running FormShow for them would empty a list still in use.
void TForm5::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Button1 is the window's cancel button: Esc presses it, wherever the focus is (no control of
// this window takes Esc for itself).
void TForm5::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm5::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Both Enter keys arrive as '\r'. Returning true keeps the key from the list, which
            // would otherwise handle it as well.
            ListBox1KeyPress('\r');
            return true;
        }
        // Where the shortcut is not taken (a window that is not active), the key comes here
        // before the list's own Ctrl+C, which would copy the entry in the drive-letter form.
        if (key->matches(QKeySequence::Copy)) {
            CopyPathClick();
            return true;
        }
    }
    // Like the list box's own double click, on any place of the list: the current item is the
    // one acted on.
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ListBox1DblClick();
    // A double click is passed on after its action, so the list still does its own handling of it.
    return QWidget::eventFilter(watched, event);
}

} // namespace tolm
