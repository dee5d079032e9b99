/*
 * Builds a fixed-size help window around one block of static text. The constructor does nearly all
 * the work: it joins the note's lines, puts them centred into a text box that takes no input, then
 * measures the same text in a separate document to size both box and window. Showing the window
 * afterwards only places it on the screen.
 */
#include "TScanSetupHelp.h"

#include "FormSupport.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

// The spaces at the ends of the lines belong to the text.
const char* const noteLines[] = {
    "Drives To Exclude:",
    "Enter the driveletters of the drives you want to EXCLUDE from the ",
    "automatic disk scan. Ex: FG (Scanning removable or network ",
    "drives can be a very slow process) If nothing is entered, ALL ",
    "drives will be scanned.",
    "",
    "Delay in Minutes:",
    "Here you enter the delaytime in minutes between the diskscans. ",
    "Minimum 10 minutes. Ex: 30, 45, 60, 360, 1237, or whatever you ",
    "like.",
    "",
    "Excluded Folders:",
    "The folders that every scan leaves out, one a line: a /path, a ",
    "name such as node_modules, or !.config to let a hidden one in.",
    "",
    "Note:",
    "The drivescan is a low priority process, so on a fast machine ",
    "it will be barely noticable. On slower macines it won't bother you ",
    "much.",
    "",
    "Kept fresh:",
    "The tray, or tolmwin watch (tolmwin-watch.service), puts each ",
    "new folder in the list as it is made; a search that finds nothing ",
    "rescans first when the last scan took under 2 seconds.",
};

// Shared by the visible document and the measuring one; if the two differed, the computed size
// would no longer fit the text.
constexpr int documentMargin = 2;

} // namespace

TScanSetupHelp::TScanSetupHelp(QWidget* parent)
    : QDialog(parent, toolWindowFlags())
{
    const QFont font = formFont(QStringLiteral("MS Sans Serif"), 11);
    setUpSecondaryWindow(
        this, QStringLiteral("ScanSetupHelp"), QStringLiteral("Tolm Win95 - ScanSetup Help"), font);

    QStringList lines;
    for (const char* line : noteLines)
        lines << QLatin1String(line);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Scan setup help"));
    Memo1->setFont(font);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->document()->setDocumentMargin(documentMargin);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor all(Memo1->document());
    // Each joined line is a block of its own, so the cursor has to select the whole document;
    // without a selection only the block it stands in would be centred.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo1->setEnabled(false);
    useReadableText(Memo1);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The memo cannot scroll, and its lines were broken by hand: where the Linux font is wider
    // than the original, the window grows so that every line stays whole and visible.
    QTextDocument unwrapped;
    unwrapped.setDefaultFont(font);
    unwrapped.setDocumentMargin(documentMargin);
    unwrapped.setPlainText(Memo1->toPlainText());
    // No text width is set on the measuring document, so its ideal width is that of the longest
    // unbroken line. Fractions round up before 2 pixels are added: 350.4 gives 353, while 300
    // gives 302 and is raised to the minimum of 320.
    const QSize size(std::max(320, int(std::ceil(unwrapped.idealWidth())) + 2),
        std::max(203, int(std::ceil(unwrapped.size().height())) + 2));
    Memo1->setGeometry(QRect(QPoint(), size));
    setFixedSize(size);
}

// Runs at every showing, so a reopened window is centred again.
void TScanSetupHelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

} // namespace tolm
