#pragma once

#include "MessageBoxService.h"

#include <functional>
#include <string>

class QMessageBox;

namespace tolm {

// The message box of the windowed program: a modal QMessageBox. Information and error boxes carry
// their icon; a plain box has none and is captioned with the application title. In a Cancel/Ignore
// box neither button is the default, and Esc or the close box answer Cancel. Main thread only.
class QtMessageBox : public MessageBoxService {
public:
    // applicationTitle is asked for the caption of each plain box.
    explicit QtMessageBox(std::function<std::string()> applicationTitle);

    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override;

    // Builds the box that show() runs, so that its look can be checked without running it.
    // The caller owns the result.
    QMessageBox* build(BoxKind kind, const std::string& text, BoxButtons buttons) const;

private:
    std::function<std::string()> m_applicationTitle;
};

} // namespace tolm
