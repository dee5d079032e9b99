/*
 * Brings the main window up for requests from outside, with or without a folder text. Both kinds
 * of request go through bringUp, which acts on the form at once or, while there is none, stores
 * the request for setForm to replay. One request is kept, so a later one replaces it.
 */
#include "OpenFolderModeService.h"

#include "FormSupport.h"
#include "TForm1.h"
#include "TrayMode.h"
#include "WindowActivation.h"

namespace tolm {

OpenFolderModeService::OpenFolderModeService(TForm1* form)
    : m_form(form)
{ }

void OpenFolderModeService::setForm(TForm1& form)
{
    m_form = &form;
    if (m_waitingText) {
        const std::optional<std::string> text = *std::exchange(m_waitingText, std::nullopt);
        bringUp(text, m_waitingStartupId);
    }
}

void OpenFolderModeService::present(const std::string& startupId)
{
    bringUp(std::nullopt, startupId);
}

void OpenFolderModeService::openFolderMode(const std::string& text, const std::string& startupId)
{
    bringUp(text, startupId);
}

void OpenFolderModeService::bringUp(
    const std::optional<std::string>& text, const std::string& startupId)
{
    if (!m_form) {
        // Fills the outer optional even for present(), whose inner one is empty, so setForm still
        // sees a waiting request.
        m_waitingText = text;
        m_waitingStartupId = startupId;
        return;
    }
    TForm1& form = *m_form;
    form.guarded([&] {
        if (!form.isVisible())
            form.Tray->Open1Click(); // as the tray menu's Open
        // While a find runs the window stays disabled under its results window.
        if (text && form.isEnabled()) {
            form.selectOpenFolder();
            form.setFolderText(QString::fromStdString(*text));
        }
        WindowActivation::bringForward(&form, QString::fromStdString(startupId));
    });
}

} // namespace tolm
