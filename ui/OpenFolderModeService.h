#pragma once

#include "WindowRequests.h"

#include <optional>
#include <string>

namespace tolm {

class TForm1;

// The running window's answers to requests from outside: a second start of the window brings
// it forward instead of making another, and a desktop search's "more results" brings it up in
// the Open Folder mode with the search's text.
class OpenFolderModeService : public WindowRequests {
public:
    // The requests may come before the window exists: they wait for the window. form, when
    // given, must outlive the service.
    explicit OpenFolderModeService(TForm1* form = nullptr);

    void setForm(TForm1& form);

    // Shows the main window (from the tray too) and brings it forward.
    void present(const std::string& startupId) override;
    // present, and then the Open Folder mode, unless a find keeps the window disabled, with
    // text in ComboBox1.
    void openFolderMode(const std::string& text, const std::string& startupId) override;

private:
    void bringUp(const std::optional<std::string>& text, const std::string& startupId);

    TForm1* m_form;
    // The last request that came before the window.
    std::optional<std::optional<std::string>> m_waitingText;
    std::string m_waitingStartupId;
};

} // namespace tolm
