#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolm {

class TExcludedFolders;
class TForm1;

// The scan setup dialog: the drives that the autoscan skips and the delay between autoscans.
// Shown without being modal; closing it only hides it.
class TScanSetup : public QDialog {
    Q_OBJECT

public:
    // form1 must outlive the dialog; Ok hands over to its Exit operation.
    explicit TScanSetup(TForm1& form1);

    // Shows the scan setup help window (ScanSetupHelp); may stay empty.
    void setShowHelp(std::function<void()> showHelp);

    // Loads both fields from the settings file. Throws IoError when it cannot be read.
    void FormShow();
    // Ok: saves both fields as typed, checks the main window's CheckBox2 and runs its Exit
    // operation, then closes. An error on the way (the write, the delay's conversion) throws and
    // leaves the dialog open.
    void Button2Click();
    // Cancel: closes without saving.
    void Button1Click();
    // Help.
    void Button3Click();
    // Excluded Folders: opens the editor of the exclusion file.
    void Button4Click();

    QLabel* const Label1;
    QLineEdit* const Edit1;
    QLabel* const Label2;
    QLineEdit* const Edit2;
    QPushButton* const Button1;
    QPushButton* const Button3;
    QPushButton* const Button2;
    QPushButton* const Button4;
    TExcludedFolders* const ExcludedFolders;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm1& m_form1;
    std::function<void()> m_showHelp;
};

} // namespace tolm
