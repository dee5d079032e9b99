/*
 * Runs the main window, where the checked mode decides what the text field means and what Start
 * does: open a folder, find files, show free space or scan drives. Checking a mode runs its
 * handler, which sets the status text and enables or disables the field. Button1Click() then reads
 * the mode and hands the work to the folder lookup, the find controller or the scan controller.
 * Scans call back to lock the scan modes while they run and to return to Open Folder at the end.
 * Handlers of user input go through guarded(), which deals with what they throw.
 */
#include "TForm1.h"

#include "AppIcon.h"
#include "CommandLineScan.h"
#include "DriveNumber.h"
#include "DriveScanner.h"
#include "FindController.h"
#include "FindEntryPath.h"
#include "FolderMatchList.h"
#include "FolderOpener.h"
#include "FormSupport.h"
#include "FramedComboBox.h"
#include "IoError.h"
#include "KeyPreview.h"
#include "MainThreadCall.h"
#include "MainThreadCommandLine.h"
#include "MainThreadMessageBox.h"
#include "MessageBoxService.h"
#include "MissRescan.h"
#include "NamedComboBoxAccessible.h"
#include "OffMainThread.h"
#include "OpenFolderLookup.h"
#include "ScanController.h"
#include "SettingsFile.h"
#include "StatusLine.h"
#include "TBevel.h"
#include "TForm5.h"
#include "TTrayIcon.h"
#include "TextCompare.h"
#include "TrayMode.h"
#include "WindowsDirectory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <chrono>

namespace tolm {

namespace {

// fitFonts() measures each of these mode texts to choose the status bar's font, so a new one has
// to join the list there.
const char* const openFolderStatus
    = " Enter name or part of name of the folder you want to open, then press start";
const char* const findFilesStatus
    = " Enter filename to search for, wildcards allowed. Then press start.";
const char* const freeSpaceStatus
    = " Press start to display total amount of free space on all fixed drives.";
const char* const scanAllStatus = " Press start to scan all drives on the entire system.";
const char* const scanExceptStatus
    = " Enter the drive letters of the drives NOT to scan, then press start.";
const char* const appendStatus = " Enter the drive letter of the drive to scan and append to the "
                                 ".dat file, then press start.";
const char* const driveCStatus = " Press start to scan ONLY drive C.";

// The client area and the widths left to the captions inside their bevels.
constexpr int clientWidth = 481;
constexpr int clientHeight = 240;
// The bar starts at 240 - 19 = 221, four pixels below Bevel3, which ends at 184 + 33 = 217.
constexpr int statusHeight = 19;
constexpr int captionHeight = 17;
// Captions on the left run from 24 to 24 + 165 = 189, inside Bevel1's right edge at 193; those on
// the right run from 216 to 389, inside Bevel2's edge at 393.
constexpr int leftColumnWidth = 165;
constexpr int rightColumnWidth = 173;
// Wider than the left column, since Bevel3 spans both: it ends at 24 + 185 = 209, seven pixels
// before CheckBox2 at 216.
constexpr int checkBox1Width = 185;

// The parent owns the widget, so the destructor deletes none of those made here. T needs a
// constructor that takes the parent alone.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QRadioButton* mode(QWidget* parent, const char* name, const char* caption)
{
    auto* button = named<QRadioButton>(parent, name);
    button->setText(QString::fromLatin1(caption));
    return button;
}

QFrame* bevel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* frame = named<TBevel>(parent, name);
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

const char* const TForm1::scanRunningNote
    = " A scan is running already; start another one when it has ended.";

const char* const TForm1::noTrayNote
    = " The desktop has no notification area, so Tolm stays in its window.";

const char* const TForm1::checkBox1Hint
    = "Opens the folder with the explorer instead of just opening the folder";

// Members are initialised in the order of their declaration, so m_windowsDirectory has to be
// declared before m_scans and m_finds, which are built from it. They must not read
// services.windowsDirectory, which has been moved from by then. In the same way StatusBar1 has to
// come before m_status.
TForm1::TForm1(Services services)
    : Panel1(named<QLabel>(this, "Panel1"))
    , ComboBox1(named<FramedComboBox>(this, "ComboBox1"))
    , Bevel1(bevel(this, "Bevel1", { 8, 72, 185, 105 }))
    , RadioButton1(mode(this, "RadioButton1", "&Open Folder"))
    , RadioButton3(mode(this, "RadioButton3", "Fi&nd Files"))
    , RadioButton2(mode(this, "RadioButton2", "Total &Free Space"))
    , Bevel2(bevel(this, "Bevel2", { 200, 72, 193, 105 }))
    , RadioButton7(mode(this, "RadioButton7", "Scan All &Drives"))
    , RadioButton4(mode(this, "RadioButton4", "Scan &All drives except"))
    , RadioButton5(mode(this, "RadioButton5", "Scan Drive and A&ppend"))
    , RadioButton8(mode(this, "RadioButton8", "Scan Drive &C Only"))
    , Bevel3(bevel(this, "Bevel3", { 8, 184, 385, 33 }))
    , CheckBox1(named<QCheckBox>(this, "CheckBox1"))
    , CheckBox2(named<QCheckBox>(this, "CheckBox2"))
    , Button1(named<QPushButton>(this, "Button1"))
    , Button2(named<QPushButton>(this, "Button2"))
    , Button3(named<QPushButton>(this, "Button3"))
    , Button4(named<QPushButton>(this, "Button4"))
    , Image1(named<QLabel>(this, "Image1"))
    , StatusBar1(named<QStatusBar>(this, "StatusBar1"))
    , Tray(new TrayMode(*this, services.tray))
    , m_messages(services.messages)
    , m_commands(services.commands)
    , m_drives(services.drives)
    , m_windowsDirectory(std::move(services.windowsDirectory))
    , m_scans(new ScanController(services.messages, services.drives, m_windowsDirectory,
          { [this] { ThreadSafetyON(); }, [this] { ThreadSafetyOFF(); },
              [this](const std::string& text) { setTrayToolTip(text); }, [this] { scanEnded(); } },
          this))
    , m_finds(new FindController(
          services.messages, services.drives, listFileIn(m_windowsDirectory), this))
    , m_modes(new QButtonGroup(this))
    , m_status(new StatusLine(StatusBar1, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tolm for Windows 95  v1.2"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The controls are placed by fixed pixel positions with no layout behind them, so nothing
    // would follow a change of size.
    setFixedSize(clientWidth, clientHeight);
    setWindowIcon(appIcon());

    m_scans->scanner().setStatusCallback(
        [this](const std::string& folder) { setStatusText(folder); });

    // In this order, because fitFonts() measures the captions against the sizes that layOut()
    // gives the controls.
    layOut();
    fitFonts();
    // At the field's fixed height some styles leave it without frame and arrow.
    ComboBox1->setOwnFrame(ComboBox1->styleDrawsFlat());
    // Under the text field, once that has its edit field and font.
    m_matches = new FolderMatchList(
        ComboBox1, [this] { return RadioButton1->isChecked() && isEnabled(); }, this);
    m_matches->setQuery(FolderMatchList::listQuery(listFileIn(m_windowsDirectory), settingsFile()));
    connect(m_matches, &FolderMatchList::picked, this,
        [this](const std::string& text, const std::string& line) {
            // Capturing by reference relies on guarded() running the handler before it returns.
            guarded([&] { openMatch(text, line); });
        });
    // Checked as stored with the window, before the handlers are bound.
    RadioButton1->setChecked(true);
    // No handler has run up to here; showEvent() runs the first one when the window appears.
    bindModes();
    m_keys = new KeyPreview({ this, ComboBox1, m_matches, Button1, Button2 }, this);
    qApp->installEventFilter(m_keys);
}

TForm1::~TForm1()
{
    // The filter sees the events of the whole application and was given pointers to this window's
    // widgets, so it has to go before they do.
    qApp->removeEventFilter(m_keys);
    // Jobs use this window to the last; the components wait for jobs that end by themselves.
    killJobs();
}

void TForm1::killJobs()
{
    m_scans->kill();
    m_finds->kill();
}

void TForm1::layOut()
{
    Panel1->setText(QStringLiteral("Tolm For Windows 95"));
    Panel1->setGeometry(8, 8, 465, 25);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    // A label leaves its background unpainted by default, and the navy set below would not show.
    Panel1->setAutoFillBackground(true);
    // The caption colours of the desktop the window was drawn for, both fixed: light grey on
    // navy reads the same under any colour scheme.
    QPalette banner = Panel1->palette();
    // All three groups get the colours, or the banner would change when the window loses the focus
    // or is disabled.
    for (QPalette::ColorGroup group :
        { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        banner.setColor(group, QPalette::Window, QColor(0x00, 0x00, 0x80));
        banner.setColor(group, QPalette::WindowText, QColor(0xc0, 0xc0, 0xc0));
    }
    Panel1->setPalette(banner);

    ComboBox1->setGeometry(8, 40, 465, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Qt's default completer fills in a recent folder while the user types, and on Enter the
    // combo box swaps the text for a recent entry that differs only in case. A case-sensitive
    // completer with nothing to offer stops both; the drop-down keeps the recent folders.
    auto* asTyped = new QCompleter(QStringList(), ComboBox1);
    asTyped->setCaseSensitivity(Qt::CaseSensitive);
    ComboBox1->setCompleter(asTyped);
    ComboBox1->setMaxVisibleItems(6);
    // Below the controls they frame, so that a bevel neither paints over them nor takes their
    // clicks.
    for (QFrame* frame : { Bevel1, Bevel2, Bevel3 })
        frame->lower();

    RadioButton1->setGeometry(24, 80, leftColumnWidth, captionHeight);
    RadioButton3->setGeometry(24, 104, leftColumnWidth, captionHeight);
    RadioButton2->setGeometry(24, 128, leftColumnWidth, captionHeight);
    RadioButton7->setGeometry(216, 80, rightColumnWidth, captionHeight);
    RadioButton4->setGeometry(216, 104, rightColumnWidth, captionHeight);
    RadioButton5->setGeometry(216, 128, rightColumnWidth, captionHeight);
    RadioButton8->setGeometry(216, 152, rightColumnWidth, captionHeight);

    CheckBox1->setText(QStringLiteral("Use &Explorer when opening"));
    CheckBox1->setGeometry(24, 192, checkBox1Width, captionHeight);
    CheckBox1->setToolTip(QString::fromLatin1(checkBox1Hint));
    CheckBox2->setText(QStringLiteral("&Tray instead of exit"));
    CheckBox2->setGeometry(216, 192, rightColumnWidth, captionHeight);

    const std::pair<QPushButton*, const char*> buttons[] = {
        { Button1, "&Start" },
        { Button2, "E&xit" },
        { Button3, "&Help" },
        { Button4, "A&bout" },
    };
    // The tops are 72, 96, 120 and 144. With a step of 24 and a height of 25, neighbouring buttons
    // share one row of pixels.
    int top = 72;
    for (const auto& [button, caption] : buttons) {
        button->setText(QString::fromLatin1(caption));
        button->setGeometry(400, top, 75, 25);
        button->setAutoDefault(false);
        top += 24;
    }
    Button1->setDefault(true);

    Image1->setGeometry(440, 176, 33, 33);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(appIcon().pixmap(32, 32));

    StatusBar1->setGeometry(0, clientHeight - statusHeight, clientWidth, statusHeight);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAttribute(Qt::WA_TransparentForMouseEvents);
    StatusBar1->setFocusPolicy(Qt::NoFocus);

    // Without names of their own the combo box would be read by its current text, and the
    // text field, the frames and the picture not at all. Naming a widget may make its
    // interface already, so the combo box's own comes first.
    NamedComboBoxAccessible::install();
    ComboBox1->setAccessibleName(QStringLiteral("Folder name or file mask"));
    ComboBox1->setAccessibleDescription(QStringLiteral(
        "The name, or part of the name, of the folder to open; in Find Files the file mask. "
        "The list holds the recent folders."));
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
    ComboBox1->lineEdit()->setAccessibleDescription(ComboBox1->accessibleDescription());
    Bevel1->setAccessibleName(QStringLiteral("Open and find"));
    Bevel2->setAccessibleName(QStringLiteral("Scan"));
    Bevel3->setAccessibleName(QStringLiteral("Options"));
    Image1->setAccessibleName(QStringLiteral("Tolm"));
    StatusBar1->setAccessibleName(QStringLiteral("Status"));
    StatusBar1->setAccessibleDescription(QStringLiteral("What the chosen mode does"));
    pressOnHelpKey(Button3);

    // The order starts at the buttons, goes through the modes and reaches the text field after
    // them, unlike the order on screen. setTabOrder() links one pair at a time, so each pair has
    // to begin with the widget that ended the one before.
    QWidget* order[] = { Button1, Button2, Button3, Button4, RadioButton1, RadioButton3,
        RadioButton2, RadioButton7, RadioButton4, RadioButton5, RadioButton8, ComboBox1, CheckBox1,
        CheckBox2 };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Linux fonts are wider than the 8 point face the geometry was drawn for: the largest size at
// which every caption fits its control wins, and the status bar fits its longest text.
void TForm1::fitFonts()
{
    const QList<QWidget*> captioned
        = { RadioButton1, RadioButton3, RadioButton2, RadioButton7, RadioButton4, RadioButton5,
              RadioButton8, CheckBox1, CheckBox2, Button1, Button2, Button3, Button4 };
    // Tries a font by setting it on the widgets and stops at the first that is too small. A failed
    // try can thus leave some widgets with the new font and others with the old one, which is why
    // the font chosen is set on all of them again after the search.
    auto fits = [&](const QFont& font) {
        for (QWidget* widget : captioned) {
            widget->setFont(font);
            // Push buttons ask for a minimum width of their own; what matters is the text.
            auto* push = qobject_cast<QPushButton*>(widget);
            // The ampersand only marks the shortcut letter and takes no room. text() returns a
            // copy, so removing it here leaves the caption alone.
            int needed = push ? push->fontMetrics().horizontalAdvance(push->text().remove('&'))
                    + 2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin)
                              : widget->sizeHint().width();
            if (needed > widget->width() || QFontMetrics(font).height() > widget->height())
                return false;
        }
        return true;
    };
    QFont font = QApplication::font();
    // Tries 9, 8.5 and so on down to 6. When not even 6 fits, the loop ends with the font still at
    // 6, and that size is used.
    for (qreal size = 9.0; size >= 6.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (fits(font))
            break;
    }
    setFont(font);
    for (QWidget* widget : captioned)
        widget->setFont(font);
    ComboBox1->setFont(font);

    QFont statusFont = font;
    const char* const texts[] = { openFolderStatus, findFilesStatus, freeSpaceStatus, scanAllStatus,
        scanExceptStatus, appendStatus, driveCStatus };
    // 481 - 12 = 469 pixels for the longest text.
    const int room = clientWidth - 12;
    // Starts from the size found for the captions, so the status bar never gets a larger one. Here
    // too 6 is the last size tried and stays if nothing fits.
    for (qreal size = statusFont.pointSizeF(); size >= 6.0; size -= 0.5) {
        statusFont.setPointSizeF(size);
        QFontMetrics metrics(statusFont);
        bool all = true;
        for (const char* text : texts)
            all = all && metrics.horizontalAdvance(QString::fromLatin1(text)) <= room;
        if (all && metrics.height() <= statusHeight)
            break;
    }
    StatusBar1->setFont(statusFont);

    // The style hint guides the choice of another font where this face is not installed, so the
    // width has to be measured and cannot be assumed.
    QFont title(QStringLiteral("Lucida Handwriting"));
    title.setStyleHint(QFont::Cursive);
    title.setItalic(true);
    for (qreal size = 13.0; size >= 7.0; size -= 0.5) {
        title.setPointSizeF(size);
        QFontMetrics metrics(title);
        // The title has to fit in 25 - 4 = 21 pixels of height and 465 - 8 = 457 of width.
        if (metrics.height() <= Panel1->height() - 4
            && metrics.horizontalAdvance(Panel1->text()) <= Panel1->width() - 8)
            break;
    }
    Panel1->setFont(title);
}

void TForm1::bindModes()
{
    const std::pair<QRadioButton*, void (TForm1::*)()> handlers[] = {
        { RadioButton1, &TForm1::RadioButton1Click },
        { RadioButton3, &TForm1::RadioButton3Click },
        { RadioButton2, &TForm1::RadioButton2Click },
        { RadioButton7, &TForm1::RadioButton7Click },
        { RadioButton4, &TForm1::RadioButton4Click },
        { RadioButton5, &TForm1::RadioButton5Click },
        { RadioButton8, &TForm1::RadioButton8Click },
    };
    m_modes->setExclusive(true);
    for (const auto& [button, handler] : handlers) {
        m_modes->addButton(button);
        // Checking a mode, by a click or in code, runs its handler once.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            // In an exclusive group the button that loses its check emits toggled as well, and its
            // handler must not run.
            if (!checked)
                return;
            // Tells the clicked handler of Open Folder that this click has run RadioButton1Click()
            // already, since Qt emits toggled before clicked. The reset is queued and so waits for
            // the event loop; a later click on the checked button finds the flag down and reloads.
            m_modeJustChecked = true;
            // The click that checked it follows at once, in the same call.
            QMetaObject::invokeMethod(
                this, [this] { m_modeJustChecked = false; }, Qt::QueuedConnection);
            guarded([this, handler] { (this->*handler)(); });
        });
    }
    // A click on the checked Open Folder, or its Alt+O, checks nothing but still reloads the
    // newest recent folder into the field and gives the field the keyboard.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        if (!m_modeJustChecked)
            guarded([this] { RadioButton1Click(); });
    });
    // A double click on this mode acts as Start; eventFilter() handles it.
    RadioButton2->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([this] { Button4Click(); }); });
    connect(
        CheckBox1, &QCheckBox::clicked, this, [this] { guarded([this] { CheckBox1Click(); }); });
}

// An opener may be left empty: the handlers test the one they need before they call it, and
// otherwise open nothing.
void TForm1::setWindows(Windows windows)
{
    m_windows = std::move(windows);
}

// Of the start words only the tray one matters here. It makes a request and no more: trayStart()
// tells whether it is still pending, and FormPaint() passes the paint on to Tray.
void TForm1::FormCreate(const std::vector<std::string>& arguments)
{
    // The scan words never get here: they run before any window exists.
    if (CommandLineScan::parse(arguments).word == StartRequest::Word::Tray)
        Tray->startAtFirstPaint();
}

// Exceptions must not pass through Qt's event loop, so a slot whose handler may throw has to call
// it through here.
void TForm1::guarded(const std::function<void()>& handler)
{
    guardedCall(m_messages, handler);
}

// The part that the mode handlers share. They call it first and fill or clear the field
// afterwards. The focus moves only when the field is enabled, as a disabled widget cannot take it.
void TForm1::setModeState(const char* status, bool comboEnabled, bool checkBox1Enabled)
{
    m_matches->dismiss();
    setStatusText(status);
    ComboBox1->setEnabled(comboEnabled);
    CheckBox1->setEnabled(checkBox1Enabled);
    if (comboEnabled)
        ComboBox1->setFocus();
}

// Empties the drop-down as well as the text, so the recent folders are not offered as file masks
// or drive letters. fillComboBox() adds the lines again.
void TForm1::clearComboBox()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
}

// Also runs while the mode is checked already: at each show, after a scan and on a repeated click.
// It therefore has to bear being repeated.
void TForm1::RadioButton1Click()
{
    setModeState(openFolderStatus, true, true);
    Edit1Change();
}

void TForm1::RadioButton3Click()
{
    setModeState(findFilesStatus, true, false);
    clearComboBox();
}

void TForm1::RadioButton2Click()
{
    setModeState(freeSpaceStatus, false, false);
}

void TForm1::RadioButton7Click()
{
    setModeState(scanAllStatus, false, false);
}

void TForm1::RadioButton4Click()
{
    setModeState(scanExceptStatus, true, false);
    std::string lastScan
        = settingsFile().readLine(SettingsFile::LastScanLine, SettingsFile::WriterLimit);
    // The empty Recent blanks the six lines of the list, so that no folder can be picked where
    // drive letters are expected. The field itself gets the line kept from the last scan.
    fillComboBox(SettingsFile::Recent {}, lastScan);
}

void TForm1::RadioButton5Click()
{
    setModeState(appendStatus, true, false);
    clearComboBox();
}

void TForm1::RadioButton8Click()
{
    setModeState(driveCStatus, false, false);
}

// The whole text is selected, so that typing replaces it. Only an editable combo box has a line
// edit, hence the test.
void TForm1::setFolderText(const QString& text)
{
    ComboBox1->setEditText(text);
    if (QLineEdit* edit = ComboBox1->lineEdit())
        edit->selectAll();
    ComboBox1->setFocus();
}

// Returned by value, so Button1Click() can give the lookup an object of its own for the time it is
// off the main thread.
SettingsFile TForm1::settingsFile() const
{
    return SettingsFile::inDirectory(m_windowsDirectory);
}

void TForm1::Edit1Change()
{
    CheckBox1->setEnabled(true);
    SettingsFile::RecentFolders recent = settingsFile().Edit1Change(m_messages);
    if (recent.created) {
        ComboBox1->setEditText(QString());
        ComboBox1->setFocus();
        return;
    }
    ComboBox1->setEnabled(true);
    fillComboBox(recent.newestFirst, recent.text);
    // After fillComboBox(), because setting the text drops a selection. What the user types then
    // replaces the suggested folder.
    ComboBox1->lineEdit()->selectAll();
}

void TForm1::fillComboBox(const SettingsFile::Recent& items, const std::string& text)
{
    // The list has six lines: existing items are replaced, missing ones added.
    for (int i = 0; i < SettingsFile::RecentCount; ++i) {
        QString item = QString::fromStdString(items[static_cast<size_t>(i)]);
        // After clearComboBox() the count is 0 and all six lines are added; the next call finds
        // six and replaces them, so the list does not grow.
        if (i < ComboBox1->count())
            ComboBox1->setItemText(i, item);
        else
            ComboBox1->addItem(item);
    }
    // Last, since changing the current item also changes the text.
    ComboBox1->setEditText(QString::fromStdString(text));
    ComboBox1->update();
    ComboBox1->setFocus();
}

// True means that the field was empty and the user has been told, so the caller has to stop. Only
// an empty text is refused; a single blank passes.
bool TForm1::refuseEmptyText(const char* message)
{
    if (!ComboBox1->currentText().isEmpty())
        return false;
    m_messages.show(BoxKind::Error, message, BoxButtons::Ok);
    ComboBox1->setFocus();
    return true;
}

// Acts on the checked mode; the group is exclusive, so one branch at most applies. Open Folder
// returns when its lookup is done, while scans and searches are handed to their controllers.
// Exceptions are left to the caller, which has to go through guarded().
void TForm1::Button1Click()
{
    m_matches->dismiss();
    if (RadioButton1->isChecked()) {
        if (refuseEmptyText("Enter folder to open first"))
            return;
        m_drives.reread(); // another process may have scanned since
        // The list is read off the main thread, so that a slow disk leaves the window alive;
        // a second Start meanwhile is none.
        if (m_lookupRunning)
            return;
        // Events are still handled while the lookup runs, so this method can be entered again
        // before the first call has returned. The flag is used on the main thread only and needs
        // no lock.
        m_lookupRunning = true;
        // Field, check box and settings are read before the work leaves the main thread: widgets
        // may be used only there, and the user can change them meanwhile. The lambda refers to
        // these locals, which holds because runOffMainThread() returns only when the work has
        // ended.
        const std::string text = lookupText(ComboBox1->currentText());
        const bool explorer = CheckBox1->isChecked();
        const std::string listPath = listFileIn(m_windowsDirectory);
        const SettingsFile settings = settingsFile();
        try {
            runOffMainThread([&] {
                // Message boxes belong to the main thread, so the lookup and the rescan get these
                // wrappers and not m_messages or m_commands themselves.
                MainThreadMessageBox boxes(m_messages);
                MainThreadCommandLine commands(m_commands);
                OpenFolderLookup lookup(boxes, commands, m_drives, listPath, settings);
                // A folder made since the last scan is found when a rescan is quick.
                lookup.setLookAgain([&] {
                    // When no rescan is due the answer is false and nothing is scanned; otherwise
                    // it is the result of the rescan.
                    if (!MissRescan::due(m_windowsDirectory, std::chrono::system_clock::now()))
                        return false;
                    DriveScanner scanner(m_drives, m_windowsDirectory, boxes);
                    return MissRescan::rescan(scanner);
                });
                lookup.run(text, explorer);
            });
        } catch (...) {
            // The flag has to come down on this way out too. If it stayed up after an exception,
            // each later Start in this mode would return without doing anything.
            m_lookupRunning = false;
            throw;
        }
        m_lookupRunning = false;
        // The lookup may have changed the recent folders, so they are read again. An exception
        // skips this and leaves the typed text in the field.
        Edit1Change();
        return;
    }
    if (RadioButton2->isChecked()) {
        // The mode goes back to Open Folder, so the next Start opens a folder and does not show
        // the free space again.
        selectOpenFolder();
        if (m_windows.showDiskFree)
            m_windows.showDiskFree();
        return;
    }
    if (RadioButton3->isChecked()) {
        if (refuseEmptyText("Enter filemask to search for first."))
            return;
        FindthefilesClick();
        return;
    }
    if (RadioButton4->isChecked()) {
        if (refuseEmptyText("Enter the drives to skip first."))
            return;
        requestScan(
            { DriveScanner::ScanModeAllExcept, toUpperAZ(ComboBox1->currentText().toStdString()) });
        return;
    }
    if (RadioButton5->isChecked()) {
        if (refuseEmptyText("Enter the drive to append first."))
            return;
        std::string text = ComboBox1->currentText().toStdString();
        // Only the first character counts: "D" and "D:" name the same drive. front() needs a text
        // that is not empty, which refuseEmptyText() has made sure of.
        std::optional<DriveNumber> drive = DriveNumber::ofCharacter(text.front());
        if (!drive)
            throw IoError("'" + text.substr(0, 1) + "' is not a drive letter.");
        requestScan({ DriveScanner::ScanModeAppend, {}, *drive });
        return;
    }
    if (RadioButton7->isChecked()) {
        requestScan({ DriveScanner::ScanModeAll });
        return;
    }
    if (RadioButton8->isChecked())
        requestScan({ DriveScanner::ScanModeDriveC });
}

// Opens a line picked from the match list. The line is known already, so this skips the lookup and
// its thread and goes straight to the opener. The recent folders are reloaded afterwards, as they
// are after Start.
void TForm1::openMatch(const std::string& text, const std::string& line)
{
    m_matches->dismiss();
    const SettingsFile settings = settingsFile();
    FolderOpener(m_messages, m_commands, m_drives, settings)
        .open(text, line, CheckBox1->isChecked());
    Edit1Change();
}

void TForm1::setMatchQuery(MatchQuery query)
{
    m_matches->setQuery(std::move(query));
}

// When start() refuses because a scan is running, the request is not kept for later: the user sees
// the note and has to press Start again.
void TForm1::requestScan(const ScanRequest& request)
{
    if (!m_scans->start(request))
        showNote(scanRunningNote);
}

// A hidden window is left alone, for instance while Tolm sits in the tray; its next show event
// runs RadioButton1Click() anyway.
void TForm1::scanEnded()
{
    if (isVisible()) {
        selectOpenFolder();
        ComboBox1->setEnabled(true);
        ComboBox1->setFocus();
    }
}

// Checks Open Folder, which runs its handler once; or runs it when the mode is checked already.
void TForm1::selectOpenFolder()
{
    // setChecked() on a button that is checked already emits no toggled, so the handler would not
    // run.
    if (RadioButton1->isChecked())
        RadioButton1Click();
    else
        RadioButton1->setChecked(true);
}

// The tray check box is read at the moment of the press. Even without it close() is only a
// request, which closeEvent() may still refuse. The find window's exit operation comes through
// here as well.
void TForm1::Button2Click()
{
    if (CheckBox2->isChecked()) {
        Tray->goToTray();
        return;
    }
    close();
}

void TForm1::Button3Click()
{
    if (m_windows.showHelp)
        m_windows.showHelp();
}

void TForm1::Button4Click()
{
    if (m_windows.showAbout)
        m_windows.showAbout();
}

// The hint tells what checking the box would do, so it is dropped while the box is checked. This
// is bound to clicked, which Qt does not emit when the state is changed in code.
void TForm1::CheckBox1Click()
{
    CheckBox1->setToolTip(CheckBox1->isChecked() ? QString() : QString::fromLatin1(checkBox1Hint));
}

// Open Folder and Total Free Space stay usable during a job. Disabling a mode does not uncheck it,
// so Start can still ask for a scan then; requestScan() answers that with its note.
void TForm1::setBusyControls(bool enabled)
{
    for (QWidget* widget : { RadioButton3, RadioButton7, RadioButton4, RadioButton5, RadioButton8 })
        widget->setEnabled(enabled);
    Tray->setScanItemsEnabled(enabled);
}

// ON means that a job is running, and so the controls go off. Jobs may call this from their own
// thread, but widgets may be changed only on the main one.
void TForm1::ThreadSafetyON()
{
    mainThreadCall([this] { setBusyControls(false); });
}

// Calls are not counted: a single OFF enables the controls again, however many times ON was called
// before.
void TForm1::ThreadSafetyOFF()
{
    mainThreadCall([this] { setBusyControls(true); });
}

void TForm1::setStatusText(const std::string& text)
{
    m_status->setText(text);
}

void TForm1::showNote(const char* text)
{
    m_status->showNote(text);
}

void TForm1::clearNote(const char* text)
{
    m_status->clearNote(text);
}

void TForm1::setTrayToolTip(const std::string& text)
{
    Tray->TrayIcon1->setToolTip(Tray->toolTipFor(text));
}

std::string TForm1::trayToolTip() const
{
    return Tray->TrayIcon1->ToolTip();
}

QString TForm1::statusText() const
{
    return m_status->text();
}

// The first click of a double click has checked Total Free Space by the time this event arrives,
// so Button1Click() takes that branch. Returning true keeps the event from the button; other
// events return false and go their usual way.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RadioButton2 && event->type() == QEvent::MouseButtonDblClick) {
        if (!RadioButton2->isEnabled()) // also false while the window itself is disabled
            return true;
        guarded([this] { Button1Click(); });
        return true;
    }
    return false;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // OnShow: each time the window is shown, not when it comes back from being minimised.
    if (!event->spontaneous())
        guarded([this] { RadioButton1Click(); });
}

// Tray decides whether the window may close. closed() follows only an accepted close, so its
// listeners can take it as final.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!Tray->FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

// Gives the find window callbacks, so that it needs no access to this class's members. They
// capture this, so the main window has to live for as long as they may be called. exitOperation
// carries its own guarded(), since that call does not start in a handler of this window.
void TForm1::setFindWindow(TForm5* form)
{
    m_finds->setFindWindow(form);
    TForm5::MainWindowSide side;
    side.mainWindow = this;
    side.setTrayActive = [this](bool active) { Tray->TrayIcon1->setActive(active); };
    side.threadSafetyOn = [this] { ThreadSafetyON(); };
    side.threadSafetyOff = [this] { ThreadSafetyOFF(); };
    side.exitOperation = [this] { guarded([this] { Button2Click(); }); };
    side.threadCount = [this] { return m_finds->WinThread1->ThreadCount(); };
    side.killAll = [this] { m_finds->WinThread1->KillAll(); };
    // Uses m_drives at the time of the call, so a reread() made after this setup counts.
    side.hostPathOf
        = [this](const std::string& entry) { return FindEntryPath::hostPath(m_drives, entry); };
    form->setMainWindowSide(std::move(side));
}

// Passes the mask on as typed. The test for an empty one is in Button1Click(), so another caller
// has to make its own.
void TForm1::FindthefilesClick()
{
    m_finds->FindthefilesClick(ComboBox1->currentText().toStdString());
}

bool TForm1::trayStart() const
{
    return Tray->trayStartPending();
}

void TForm1::FormPaint()
{
    Tray->FormPaint();
}

bool TForm1::trayInsteadOfExit() const
{
    return CheckBox2->isChecked();
}

void TForm1::setTrayInsteadOfExit(bool checked)
{
    CheckBox2->setChecked(checked);
}

// Does nothing when the mode is checked already, as no toggled follows; selectOpenFolder() is the
// one that runs the handler in either case.
void TForm1::checkOpenFolder()
{
    RadioButton1->setChecked(true);
}

} // namespace tolm
