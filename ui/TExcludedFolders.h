#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolm {

class TForm1;

// The editor of the exclusion file, opened from the scan setup dialog: one entry a line, written
// whole and at once on Ok, untouched on Cancel. Modal to its parent; closing it only hides it.
class TExcludedFolders : public QDialog {
    Q_OBJECT

public:
    // form1 must outlive the editor: its Windows directory holds the file, its error handler
    // reports what fails.
    TExcludedFolders(TForm1& form1, QWidget* parent);

    // Loads the file's lines, none when there is none (the defaults stand before them anyway,
    // as the hint says). Throws IoError when the file cannot be read; Ok then stays disabled,
    // so that an empty editor never replaces it.
    void FormShow();
    // Ok: writes the lines as the whole file and closes. A failed write throws, leaves the old
    // file whole and the editor open.
    void Button2Click();
    // Cancel: closes without writing.
    void Button1Click();

    QLabel* const Label1;
    QPlainTextEdit* const Memo1;
    QPushButton* const Button1;
    QPushButton* const Button2;

    // The lines that say what a line means, and what stands before them.
    static const char* const hint;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1& m_form1;
};

} // namespace tolm
