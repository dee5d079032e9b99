#include "TTrayIcon.h"

#include "HandOver.h"

#include <QCoreApplication>
#include <QThread>

namespace tolm {

namespace {

// Cuts UTF-8 text to its first max characters, never inside a character.
std::string firstCharacters(const std::string& text, std::size_t max)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // inside a character
        if (characters == max)
            return text.substr(0, i);
        ++characters;
    }
    return text;
}

} // namespace

TTrayIcon::TTrayIcon(TrayShell& shell, QObject* parent)
    : QObject(parent)
    , m_shell(shell)
{
    m_record.window = this;
}

TTrayIcon::~TTrayIcon()
{
    if (m_shown)
        remove();
}

bool TTrayIcon::Active() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void TTrayIcon::setActive(bool value)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_active == value)
            return;
        m_active = value;
    }
    onMainThread([this] { showActive(); });
}

bool TTrayIcon::ShowDesigning() const
{
    return m_showDesigning;
}

void TTrayIcon::setShowDesigning(bool value)
{
    m_showDesigning = value;
}

QIcon TTrayIcon::Icon() const
{
    return m_icon;
}

void TTrayIcon::setIcon(const QIcon& value)
{
    if (&value == &m_icon)
        return;
    onMainThread([this, value] {
        m_icon = value;
        modify();
    });
}

std::string TTrayIcon::ToolTip() const
{
    std::lock_guard lock(m_mutex);
    return m_toolTip;
}

void TTrayIcon::setToolTip(const std::string& value)
{
    {
        std::lock_guard lock(m_mutex);
        m_toolTip = firstCharacters(value, MaxToolTip);
        m_unplayedTips.push_back(m_toolTip);
    }
    onMainThread([this] { playToolTips(); });
}

// A scan names each drive in turn, faster than the main thread may look: each text is shown in
// its order, none is skipped for a later one. A call that finds nothing left has been overtaken
// by one that played its text already.
void TTrayIcon::playToolTips()
{
    for (;;) {
        std::string tip;
        {
            std::lock_guard lock(m_mutex);
            if (m_unplayedTips.empty())
                return;
            tip = std::move(m_unplayedTips.front());
            m_unplayedTips.pop_front();
        }
        fillRecord();
        m_record.toolTip = std::move(tip);
        if (m_shown)
            m_shell.notifyIcon(TrayOperation::Modify, m_record);
    }
}

QMenu* TTrayIcon::PopupMenu() const
{
    return m_popupMenu;
}

void TTrayIcon::setPopupMenu(QMenu* value)
{
    m_popupMenu = value;
    modify(); // a host that draws the menu gets it at once
}

void TTrayIcon::onMainThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        HandOver::create(std::move(work))->post(m_shellWork); // nobody waits for it
}

void TTrayIcon::fillRecord()
{
    m_record.window = this;
    m_record.icon = m_icon;
    m_record.toolTip = ToolTip();
    m_record.menu = m_popupMenu;
}

void TTrayIcon::showActive()
{
    // Workers may flip Active in any order relative to their queued calls: go by the value now.
    const bool active = Active();
    if (active && !m_shown)
        add();
    else if (!active && m_shown)
        remove();
}

void TTrayIcon::add()
{
    m_shown = true;
    fillRecord();
    m_shell.notifyIcon(TrayOperation::Add, m_record);
    // Some shells drop the tip of a fresh icon; apply it again once pending work is done.
    if (m_record.toolTip.empty())
        HandOver::create([this] { setToolTip(ToolTip()); })->post(m_shellWork);
}

void TTrayIcon::modify()
{
    fillRecord();
    if (m_shown)
        m_shell.notifyIcon(TrayOperation::Modify, m_record);
}

void TTrayIcon::remove()
{
    m_shown = false;
    m_shell.notifyIcon(TrayOperation::Delete, m_record); // window and number name the icon
}

void TTrayIcon::trayMouse(TrayMouse action)
{
    switch (action) {
    case TrayMouse::LeftUp:
        if (OnClick)
            OnClick(this);
        break;
    case TrayMouse::LeftDoubleClick:
        if (OnDblClick)
            OnDblClick(this);
        break;
    case TrayMouse::RightUp:
        rightClick();
        break;
    case TrayMouse::MiddleUp:
        break;
    }
}

void TTrayIcon::rightClick()
{
    const QPoint pos = m_shell.cursorPos();
    if (m_popupMenu) {
        m_shell.setForegroundApplication();
        QCoreApplication::processEvents();
        if (m_popupMenu) // pending work may have destroyed it
            m_shell.popupMenu(*m_popupMenu, pos);
    }
    if (OnRightClick)
        OnRightClick(this, Qt::RightButton, Qt::NoModifier, pos.x(), pos.y());
}

} // namespace tolm
