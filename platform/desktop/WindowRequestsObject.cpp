/*
 * Hands each D-Bus call straight on to the window's requests, turning Qt strings into UTF-8
 * std::string on the way and returning nothing.
 */
#include "WindowRequestsObject.h"

#include "WindowRequests.h"

namespace tolm {

WindowRequestsObject::WindowRequestsObject(WindowRequests& requests)
    : m_requests(requests)
{ }

void WindowRequestsObject::Present(const QString& startupId)
{
    m_requests.present(startupId.toStdString());
}

void WindowRequestsObject::OpenFolderMode(const QString& text, const QString& startupId)
{
    m_requests.openFolderMode(text.toStdString(), startupId.toStdString());
}

} // namespace tolm
