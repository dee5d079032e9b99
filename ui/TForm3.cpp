/*
 * Shows free disk space in four columns side by side with a totals list beneath, worked out again
 * whenever the window is shown. showEvent() leads through FormActivate() to listbox1Change(),
 * which rereads the drives, builds a DiskFreeReport, fills the lists and passes the line count to
 * layOut(). Both buttons and reject() go through closeReport(), which gives the main window back
 * its input. The lists hold display text alone, and nothing is read back from them.
 */
#include "TForm3.h"

#include "DiskFreeReport.h"
#include "FormSupport.h"

#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

namespace tolm {

namespace {

constexpr int clientWidth = 468;
constexpr int totalsLines = 2;

// A list for display: disabled, without focus or selection, so Tab moves between the buttons. With
// both scroll bars off, a row is visible only where the list is tall enough for it. The top of 0
// is provisional for the totals list, which layOut() moves below the columns.
QListWidget* makeList(QWidget* parent, const char* name, int left, int width)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFont(formFont(QStringLiteral("Times New Roman"), 13, true));
    useReadableText(list);
    list->setEnabled(false);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->move(left, 0);
    list->resize(width, list->height());
    return list;
}

// Appends, so the caller has to clear the list first or the old rows stay. The item's constructor
// hands it to the list, which deletes it in clear().
void fill(QListWidget* list, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), list);
        // layOut() counts on this height when it multiplies the number of lines by itemHeight.
        item->setSizeHint(QSize(0, TForm3::itemHeight));
    }
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 0, 73, 25);
    return button;
}

} // namespace

TForm3::TForm3(const DriveInfo& drives, QWidget* parent)
    : QDialog(parent, toolWindowFlags())
    , m_driveInfo(drives)
{
    setUpSecondaryWindow(this, QStringLiteral("Form3"), QStringLiteral("Tolm - Diskfree"),
        formFont(QStringLiteral("System"), 13));

    // The buttons come first so that the tab order starts at "&Close".
    Button1 = makeButton(this, "Button1", QStringLiteral("&Close"), 384);
    Button2 = makeButton(this, "Button2", QStringLiteral("E&xit"), 304);
    Button1->setDefault(true);
    // Neighbouring columns overlap by one pixel: this one ends at 8 + 97 = 105 and the next starts
    // at 104. The last column ends at 328 + 129 = 457, the same right edge as the totals list's 8
    // + 449.
    ListBox5 = makeList(this, "ListBox5", 8, 97);
    ListBox4 = makeList(this, "ListBox4", 104, 105);
    ListBox2 = makeList(this, "ListBox2", 208, 121);
    ListBox3 = makeList(this, "ListBox3", 328, 129);
    ListBox1 = makeList(this, "ListBox1", 8, 449);
    ListBox1->resize(449, totalsLines * itemHeight + 2 * ListBox1->frameWidth());
    // The columns have no headings on screen; a screen reader reads these.
    const std::pair<QListWidget*, const char*> columns[] = {
        { ListBox5, "Drive" },
        { ListBox4, "Type" },
        { ListBox2, "Capacity" },
        { ListBox3, "Free space" },
        { ListBox1, "Totals" },
    };
    for (const auto& [list, name] : columns)
        list->setAccessibleName(QString::fromLatin1(name));
    ListBox5->setAccessibleDescription(QStringLiteral("The drives C to Z that can be read"));
    ListBox4->setAccessibleDescription(QStringLiteral("Fixed, Removable, Network or CDROM"));
    ListBox2->setAccessibleDescription(QStringLiteral("Each drive's capacity in kilobytes"));
    ListBox3->setAccessibleDescription(QStringLiteral("Each drive's free space in kilobytes"));
    ListBox1->setAccessibleDescription(
        QStringLiteral("Capacity and free space over the fixed drives"));

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    // The height is provisional; layOut() replaces it at the first showing.
    setFixedSize(clientWidth, 283);
}

void TForm3::setMainWindow(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
}

void TForm3::setExitOperation(std::function<void()> exitOperation)
{
    m_exitOperation = std::move(exitOperation);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TForm3::FormActivate()
{
    clearLists();
    // Must come before centreOnScreen(), as it gives the window its final height.
    listbox1Change();
    ListBox1->setVisible(true);
    Button1->setFocus();
    centreOnScreen(this);
}

void TForm3::listbox1Change()
{
    clearLists();
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    // The report is built from m_driveInfo, so the reread has to come first for the figures to be
    // current.
    m_driveInfo.reread();
    DiskFreeReport report(m_driveInfo);
    fill(ListBox5, report.driveColumn());
    fill(ListBox4, report.typeColumn());
    fill(ListBox2, report.capacityColumn());
    fill(ListBox3, report.freeColumn());
    fill(ListBox1, report.totalLines());
    layOut(report.lineCount());
}

// Stacks everything under the columns. With 3 lines the columns are 3 * 15 + 5 = 50 high, the
// totals start at 50, the buttons at 100 and the window is 155 high, which leaves 30 pixels below
// the 25 pixel buttons. That margin is the same for any line count; a change to one offset needs
// the matching change in the others.
void TForm3::layOut(int lines)
{
    const int columnHeight = lines * itemHeight + 5;
    for (QListWidget* column : { ListBox5, ListBox4, ListBox2, ListBox3 })
        column->resize(column->width(), columnHeight);
    ListBox1->move(ListBox1->x(), columnHeight);
    Button1->move(Button1->x(), columnHeight + 50);
    Button2->move(Button2->x(), columnHeight + 50);
    setFixedSize(clientWidth, lines * itemHeight + 110);
}

void TForm3::clearLists()
{
    for (QListWidget* list : { ListBox5, ListBox4, ListBox2, ListBox3, ListBox1 })
        list->clear();
}

void TForm3::closeReport()
{
    clearLists();
    hide();
    // Also before Exit: when going to the tray fails or waits for the scan setup, the main
    // window stays on screen and must not be left disabled.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
}

void TForm3::Button1Click()
{
    closeReport();
}

void TForm3::Button2Click()
{
    closeReport();
    if (m_exitOperation)
        m_exitOperation();
}

// QDialog calls this for Esc and, from its closeEvent(), for the close box. The base version would
// just hide the window and leave the main window disabled.
void TForm3::reject()
{
    Button1Click();
}

} // namespace tolm
