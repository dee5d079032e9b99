/*
 * Each box is logged and answered under one mutex. Scripted answers are used up first in, first
 * out, one per box, and are not matched against the buttons the box offers.
 */
#include "RecordingMessageBox.h"

namespace tolm {

BoxAnswer RecordingMessageBox::show(BoxKind kind, const std::string& text, BoxButtons buttons)
{
    std::lock_guard lock(m_mutex);
    m_boxes.push_back({ kind, text, buttons });
    if (!m_script.empty()) {
        BoxAnswer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void RecordingMessageBox::scriptAnswer(BoxAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(answer);
}

std::vector<RecordingMessageBox::Box> RecordingMessageBox::boxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

std::vector<std::string> RecordingMessageBox::texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const Box& box : m_boxes)
        out.push_back(box.text);
    return out;
}

// Drops answers not yet used as well as the boxes, so a script for the next step has to be set
// after this call.
void RecordingMessageBox::clear()
{
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
    m_script.clear();
}

} // namespace tolm
