#pragma once

#include "MessageBoxService.h"

#include <deque>
#include <mutex>
#include <vector>

namespace tolm {

// Test fake: records every box and answers from a script (Ok, or Cancel for a Cancel/Ignore box,
// when the script is empty). Safe to call from any thread.
class RecordingMessageBox : public MessageBoxService {
public:
    struct Box {
        BoxKind kind;
        std::string text;
        BoxButtons buttons;
    };

    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override;

    void scriptAnswer(BoxAnswer answer);
    std::vector<Box> boxes() const;
    std::vector<std::string> texts() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    std::deque<BoxAnswer> m_script;
};

} // namespace tolm
