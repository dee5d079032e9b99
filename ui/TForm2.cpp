/*
 * Builds the help window and handles its commands. The constructor creates the menu bar and the
 * controls and connects clicks and menu actions to the handlers; FormResize then places the
 * controls at every resize. Closing only hides the window, so its text, size and hooks stay for
 * the next showing. Exit and About go on to operations that are set from outside, and without one
 * the call is skipped.
 */
#include "TForm2.h"

#include "FormSupport.h"
#include "HelpText.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolm {

TForm2::TForm2(QWidget* parent)
    : QDialog(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setUpSecondaryWindow(this, QStringLiteral("Form2"),
        QStringLiteral("Tolm for Windows 95 - Help"), formFont(QStringLiteral("System"), 13));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setAccessibleName(QStringLiteral("Menu"));
    // A global menu bar would take the bar out of the window and shift the layout.
    MainMenu1->setNativeMenuBar(false);
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    Exit1 = file->addAction(QStringLiteral("&Close"));
    Exit2 = file->addAction(QStringLiteral("E&xit"));
    About1 = MainMenu1->addAction(QStringLiteral("&About"));

    // Below the menu bar, the controls sit at fixed positions that FormResize keeps up to date.
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout keeps the menu bar above client, so client's height is the window's height less
    // the bar. FormResize allows for this in its bottom offsets.
    layout->setMenuBar(MainMenu1);
    layout->addWidget(client);

    Button1 = new QPushButton(QStringLiteral("&Close"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(376, 328, 73, 25);
    // Enter presses this button unless the focus is on Button2, which as a dialog's push button
    // takes over the default while focused.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("E&xit"), client);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(296, 328, 73, 25);

    Panel1 = new QLabel(QStringLiteral("Tolm - the folder is just a name away - Tolm"), client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(formFont(QStringLiteral("Times New Roman"), 19));
    useReadableText(Panel1);
    Panel1->setGeometry(3, 6, 449, 25);

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("Help"));
    Memo1->setFont(formFont(QStringLiteral("Times New Roman"), 13));
    useReadableText(Memo1);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(helpText());
    Memo1->setGeometry(0, 40, 457, 281);

    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Exit2Click);
    connect(Exit1, &QAction::triggered, this, &TForm2::Exit1Click);
    connect(Exit2, &QAction::triggered, this, &TForm2::Exit2Click);
    connect(About1, &QAction::triggered, this, &TForm2::About1Click);

    // Small enough for any screen, large enough that no control is pushed off the window.
    setMinimumSize(240, 200);
    // The window is still hidden, so Qt delivers the resize event before the first showing, and
    // FormResize then replaces the starting positions given above.
    resize(464, 406);
}

void TForm2::setExitOperation(std::function<void()> exitOperation)
{
    m_exitOperation = std::move(exitOperation);
}

void TForm2::setAboutOperation(std::function<void()> aboutOperation)
{
    m_aboutOperation = std::move(aboutOperation);
}

// Positions are relative to client, but w and h are the whole window's. At 464 by 406, Memo1 is
// 459 wide and spans 35 to 321, and the buttons stand at y 326, with x 379 and 294.
void TForm2::FormResize()
{
    const int w = width();
    const int h = height();
    Memo1->setGeometry(Memo1->x(), 35, w - 5, h - 120);
    Button1->move(w - 85, h - 80);
    Button2->move(w - 170, h - 80);
    Panel1->move(Panel1->x(), 5);
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred at the first showing only, so a later one does not undo a move by the user.
    if (!m_placed) {
        centreOnScreen(this);
        m_placed = true;
    }
    // Each showing starts at the top of the guide.
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->verticalScrollBar()->setValue(0);
    Memo1->setFocus();
}

void TForm2::Button1Click()
{
    hide();
}

void TForm2::Exit1Click()
{
    hide();
}

void TForm2::Exit2Click()
{
    // Hidden first, because the operation may end the program.
    hide();
    if (m_exitOperation)
        m_exitOperation();
}

void TForm2::About1Click()
{
    if (m_aboutOperation)
        m_aboutOperation();
}

// Qt calls this for Esc and the close box. The base version is not called, so the dialog's
// rejected signal is not sent.
void TForm2::reject()
{
    Button1Click();
}

} // namespace tolm
