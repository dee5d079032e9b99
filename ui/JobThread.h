#pragma once

#include "TWinThread.h"

#include <QString>

namespace tolm {

// The worker component of one of the main window's jobs: a child of owner, named, with the
// stack size the window was stored with, and bound to owner's job and completion.
template <typename Owner>
TWinThread* newJobThread(Owner* owner, const char* name,
    std::int32_t (Owner::*threadProc)(TWinThread*, TWinThreadParam),
    std::int32_t (Owner::*threadTerminate)(TWinThread*, TWinThreadParam))
{
    auto* component = new TWinThread(owner);
    component->setObjectName(QString::fromLatin1(name));
    component->StackSize = 8192;
    component->ThreadProc = [owner, threadProc](TWinThread* sender, TWinThreadParam info) {
        return (owner->*threadProc)(sender, info);
    };
    component->ThreadTerminate
        = [owner, threadTerminate](TWinThread* sender, TWinThreadParam info) {
              return (owner->*threadTerminate)(sender, info);
          };
    return component;
}

} // namespace tolm
