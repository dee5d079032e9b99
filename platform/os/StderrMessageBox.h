#pragma once

#include "MessageBoxService.h"

namespace tolm {

// The message box of a command-line run without a window: the text goes to standard error
// and every box is answered Ok.
class StderrMessageBox : public MessageBoxService {
public:
    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override;
};

} // namespace tolm
