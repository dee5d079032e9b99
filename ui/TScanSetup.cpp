/*
 * Lets the user edit which drives the automatic scan skips and how many minutes lie between scans.
 * Each time the program shows the dialog, FormShow() loads both fields from the settings file; Ok
 * writes them back and hands over to the main window's Exit operation, while Cancel just closes.
 * Button clicks and loading run inside m_form1.guarded(), because file access can throw.
 */
#include "TScanSetup.h"

#include "AppIcon.h"
#include "Autoscan.h"
#include "FormSupport.h"
#include "SettingsFile.h"
#include "TExcludedFolders.h"
#include "TForm1.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tolm {

TScanSetup::TScanSetup(TForm1& form1)
    : QDialog(nullptr,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , Label1(new QLabel(QStringLiteral("Drives to exclude in disk scan:"), this))
    , Edit1(new QLineEdit(this))
    , Label2(new QLabel(QStringLiteral("Delay in minutes between scanning:"), this))
    , Edit2(new QLineEdit(this))
    , Button1(new QPushButton(QStringLiteral("&Cancel"), this))
    , Button3(new QPushButton(QStringLiteral("&Help"), this))
    , Button2(new QPushButton(QStringLiteral("&Ok"), this))
    , Button4(new QPushButton(QStringLiteral("Excluded &Folders..."), this))
    , ExcludedFolders(new TExcludedFolders(form1, this))
    , m_form1(form1)
{
    setObjectName(QStringLiteral("ScanSetup"));
    setWindowIcon(appIcon());
    setWindowTitle(QStringLiteral("Tolm - ScanSetup"));
    setFixedSize(196, 200); // a row below the buttons holds Excluded Folders
    setSizeGripEnabled(false);
    setModal(false);
    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    Label1->move(8, 8);
    Edit1->setGeometry(8, 24, 177, 21);
    Label2->move(8, 56);
    Edit2->setGeometry(8, 72, 177, 21);
    // The button row ends at 136 + 25 = 161 and Button4 at 168 + 25 = 193, inside the fixed height
    // of 200. A longer caption or another row needs new numbers here.
    Button1->setGeometry(16, 136, 41, 25);
    Button3->setGeometry(64, 136, 67, 25);
    Button2->setGeometry(136, 136, 43, 25);
    Button4->setGeometry(16, 168, 163, 25);
    // Both fields take any text, as long as the user likes.
    Edit1->setMaxLength(32767);
    Edit2->setMaxLength(32767);
    Button2->setDefault(true);
    Edit1->setAccessibleName(QStringLiteral("Drives to exclude in disk scan"));
    Edit1->setAccessibleDescription(
        QStringLiteral("The letters of the drives that autoscan skips"));
    Edit2->setAccessibleName(QStringLiteral("Delay in minutes between scanning"));
    pressOnHelpKey(Button3);

    // Tab goes from Cancel to Ok, the two fields, Help and Excluded Folders, which is not the
    // order on screen. Each call links one pair, so the second widget of a call is the first of
    // the next.
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Button3);
    QWidget::setTabOrder(Button3, Button4);

    // Wraps a handler so that a click reaches it through m_form1.guarded(). Qt does not support
    // exceptions that leave a slot, and Button2Click() can throw, so a new button should be
    // connected the same way. Both lambdas copy the member pointer, as guard's own parameter is
    // gone by the time of the click.
    auto guard = [this](void (TScanSetup::*handler)()) {
        return [this, handler] { m_form1.guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guard(&TScanSetup::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guard(&TScanSetup::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guard(&TScanSetup::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guard(&TScanSetup::Button4Click));
}

void TScanSetup::setShowHelp(std::function<void()> showHelp)
{
    m_showHelp = std::move(showHelp);
}

void TScanSetup::FormShow()
{
    // Read before any field is touched: if this throws, both fields keep the text they had.
    SettingsFile::ScanSetupLines lines = m_form1.settingsFile().readScanSetup();
    Autoscan::SetupFields fields = Autoscan::setupFields(
        lines.lastScan, lines.autoscanSection, lines.exclusions, lines.delay);
    Edit2->setText(QString::fromStdString(fields.delay));
    Edit1->setText(QString::fromStdString(fields.exclusions));
    // The delay is selected whole, so typing replaces it at once.
    Edit2->setFocus();
    Edit2->selectAll();
    Edit2->update();
}

// The order matters. The settings are saved first and the tray choice is set before the Exit
// operation starts, so that it finds both in place. If that operation throws, close() is skipped,
// but the new settings are already in the file.
void TScanSetup::Button2Click()
{
    m_form1.settingsFile().saveScanSetup(Edit1->text().toStdString(), Edit2->text().toStdString());
    m_form1.setTrayInsteadOfExit(true);
    m_form1.Button2Click();
    close();
}

// The typed text stays in the fields of the hidden dialog until FormShow() overwrites it at the
// next showing.
void TScanSetup::Button1Click()
{
    close();
}

void TScanSetup::Button3Click()
{
    if (m_showHelp)
        m_showHelp();
}

void TScanSetup::Button4Click()
{
    presentWindow(ExcludedFolders);
}

void TScanSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading again here would throw away what the user has typed but not yet saved.
    if (event->spontaneous()) // restored from the task bar, not shown by the program
        return;
    m_form1.guarded([this] { FormShow(); });
}

void TScanSetup::keyPressEvent(QKeyEvent* event)
{
    // Esc presses no button here: Cancel is not the dialog's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would take a plain Esc as a rejection and hide the dialog, so the key is used up
        // here. Enter still reaches QDialog, which presses Ok from either field.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tolm
