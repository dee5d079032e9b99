/*
 * Forwards a message box request from a job's thread to the main thread and returns the answer
 * given there.
 */
#include "MainThreadMessageBox.h"

#include "MainThreadCall.h"

namespace tolm {

MainThreadMessageBox::MainThreadMessageBox(MessageBoxService& boxes)
    : m_boxes(boxes)
{ }

BoxAnswer MainThreadMessageBox::show(BoxKind kind, const std::string& text, BoxButtons buttons)
{
    // The call captures this pointer and copies of its arguments, not references into the calling
    // job: a box may stay up after its job was killed, when the job's own text is gone.
    MessageBoxService* boxes = &m_boxes;
    return mainThreadCall(
        [boxes, kind, text, buttons] { return boxes->show(kind, text, buttons); });
}

} // namespace tolm
