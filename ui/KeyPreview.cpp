/*
 * Decides what a key press in the main window does before the focused widget sees it. Presses that
 * belong to another window, or come while the main window is disabled, pass untouched. The others
 * are offered to the match list if they were aimed at the text field, and what the list declines
 * falls through to the Enter and Esc rules. Returning true ends the event there.
 */
#include "KeyPreview.h"

#include "FolderMatchList.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace tolm {

KeyPreview::KeyPreview(const Controls& controls, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
{ }

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The widget check must come before the cast below, since an application-wide filter also sees
    // events of objects that are no widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = m_controls.window;
    if (widget->window() != window || !window->isEnabled())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QComboBox* text = m_controls.text;
    // In an editable combo box the keys go to its inner line edit, so descendants of the field
    // count as the field too. The list has to come first: otherwise Enter on a candidate would
    // press Start, and Esc with a list open would press Exit.
    if ((watched == text || text->isAncestorOf(widget)) && m_controls.matches->takeKey(*keyEvent))
        return true;
    int key = keyEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A focused button in another window doesn't count, and Start is pressed instead. The
        // event is used up even if the button is disabled and click() does nothing.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        (focused && focused->window() == window ? focused : m_controls.start)->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_controls.exit->click();
        return true;
    }
    return false;
}

} // namespace tolm
