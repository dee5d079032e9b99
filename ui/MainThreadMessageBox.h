#pragma once

#include "MessageBoxService.h"

namespace tolm {

// The message box for jobs: hands each box to the main thread and waits until it has been
// answered, or until the calling job is killed (JobKilled; the box stays up for its person).
class MainThreadMessageBox : public MessageBoxService {
public:
    // boxes must be a main-thread backend that outlives every job.
    explicit MainThreadMessageBox(MessageBoxService& boxes);

    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override;

private:
    MessageBoxService& m_boxes;
};

} // namespace tolm
