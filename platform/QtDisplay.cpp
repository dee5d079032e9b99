#include "QtDisplay.h"

#include <cstdlib>
#include <initializer_list>

namespace tolm {

bool hasGraphicalDisplay()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace tolm
