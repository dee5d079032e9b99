#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace tolm {

// The help window: the built-in user guide in a sizeable window with a File menu, "&About" on
// the menu bar, and "&Close" and "E&xit" buttons. Created once and only shown and hidden; open
// it with presentWindow().
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    // Hook: the main window's Exit operation (to the tray or the end of the program), run by
    // "E&xit" after this window has closed.
    void setExitOperation(std::function<void()> exitOperation);

    // Hook: shows the about box; run by "&About". The main window's "A&bout" goes through
    // About1Click as well.
    void setAboutOperation(std::function<void()> aboutOperation);

    // "&Close" button, also Enter, Esc and the close box.
    void Button1Click();
    // "&Close" menu item.
    void Exit1Click();
    // "E&xit" button and menu item.
    void Exit2Click();
    // "&About" on the menu bar.
    void About1Click();

    // Re-lays the window out from its width and height (those of the window itself, menu bar
    // included; the window manager's frame is not part of them).
    void FormResize();

    QMenuBar* MainMenu1;
    QAction* Exit1;
    QAction* Exit2;
    QAction* About1;
    QLabel* Panel1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::function<void()> m_exitOperation;
    std::function<void()> m_aboutOperation;
    bool m_placed = false;
};

} // namespace tolm
