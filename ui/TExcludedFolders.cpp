/*
 * Lets the user edit the exclusion rules as plain text in a dialog that is hidden and shown again.
 * Each fresh showing reloads the editor from the rules kept for the main form's Windows directory,
 * and Ok hands the whole text back in one write. Loading and both buttons run through the main
 * form's guarded(), so a failure ends there and not in Qt's event loop.
 */
#include "TExcludedFolders.h"

#include "AppIcon.h"
#include "ExclusionRules.h"
#include "FormSupport.h"
#include "TForm1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tolm {

const char* const TExcludedFolders::hint
    = "One a line: a /path, a folder name (* and ? allowed), !name or !/path to let it in, # a "
      "note.\n/tmp, /var/tmp, /var/cache and /var/spool are left out as if they stood first.";

TExcludedFolders::TExcludedFolders(TForm1& form1, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , Label1(new QLabel(QString::fromLatin1(hint), this))
    , Memo1(new QPlainTextEdit(this))
    , Button1(new QPushButton(QStringLiteral("&Cancel"), this))
    , Button2(new QPushButton(QStringLiteral("&Ok"), this))
    , m_form1(form1)
{
    setObjectName(QStringLiteral("ExcludedFolders"));
    setWindowIcon(appIcon());
    setWindowTitle(QStringLiteral("Tolm - Excluded Folders"));
    setWindowModality(Qt::WindowModal);
    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Label1->setBuddy(Memo1);
    // A long path stays on one visual line, so that each line seen is one rule.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons; as a typed character it would keep the keyboard in the editor.
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(QStringLiteral("Excluded folders"));
    Memo1->setAccessibleDescription(QString::fromLatin1(hint));
    // Enter starts a new line in the editor; Ok is pressed, not defaulted.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
    resize(std::max(sizeHint().width(), 360), 260);

    auto guard = [this](void (TExcludedFolders::*handler)()) {
        return [this, handler] { m_form1.guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guard(&TExcludedFolders::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guard(&TExcludedFolders::Button2Click));
}

void TExcludedFolders::FormShow()
{
    // Has to come before the read, which may leave by an exception and so skip the line that
    // enables Ok again.
    Button2->setEnabled(false);
    Memo1->clear();
    QStringList lines;
    for (const std::string& line : ExclusionRules::linesForEditing(m_form1.windowsDirectory()))
        lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Button2->setEnabled(true);
    Memo1->setFocus();
}

void TExcludedFolders::Button2Click()
{
    // "a\nb\n" splits into "a", "b" and an empty piece, and only that last piece is dropped: blank
    // lines further up are kept. An empty editor gives one empty piece, so the list written is
    // empty.
    QStringList typed = Memo1->toPlainText().split(QLatin1Char('\n'));
    if (!typed.isEmpty() && typed.back().isEmpty())
        typed.removeLast(); // the end of the last line, not a line of its own
    std::vector<std::string> lines;
    for (const QString& line : typed)
        lines.push_back(line.toStdString());
    ExclusionRules::write(m_form1.windowsDirectory(), lines);
    // Reached only when write() has returned; an exception skips it.
    close();
}

void TExcludedFolders::Button1Click()
{
    close();
}

void TExcludedFolders::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) // restored from the task bar: what was typed stays
        return;
    m_form1.guarded([this] { FormShow(); });
}

} // namespace tolm
