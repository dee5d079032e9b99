#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace tolm {

class DiskFreeReport;
class DriveInfo;

// The disk free report: drives C to Z with type, capacity and free space, and the totals over
// the fixed drives. Created once; each showing works the report out afresh and disables the
// main window until "&Close". Open it with presentWindow().
class TForm3 : public QDialog {
    Q_OBJECT

public:
    // drives is not owned and must outlive the window.
    explicit TForm3(const DriveInfo& drives, QWidget* parent = nullptr);

    // Hook: the main window, disabled while the report shows and enabled again when it closes.
    // Not owned; may stay unset.
    void setMainWindow(QWidget* mainWindow);

    // Hook: the main window's Exit operation (to the tray or the end of the program), run by
    // "E&xit" after this window has closed.
    void setExitOperation(std::function<void()> exitOperation);

    // The report routine: clears the lists, disables the main window, fills the lists and lays
    // the window out from the number of lines.
    void listbox1Change();

    // "&Close", also Enter, Esc and the caption bar's close box.
    void Button1Click();

    // "E&xit".
    void Button2Click();

    // The item height of every list, in pixels.
    static constexpr int itemHeight = 15;

    QListWidget* ListBox5; // drive
    QListWidget* ListBox4; // type
    QListWidget* ListBox2; // capacity
    QListWidget* ListBox3; // free space
    QListWidget* ListBox1; // totals
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormActivate();
    void clearLists();
    void layOut(int lines);
    void closeReport();

    const DriveInfo& m_driveInfo;
    QWidget* m_mainWindow = nullptr;
    std::function<void()> m_exitOperation;
};

} // namespace tolm
