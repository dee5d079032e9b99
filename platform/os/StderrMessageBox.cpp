/*
 * Never asks anyone: the buttons offered are ignored, and an error differs only in its prefix.
 */
#include "StderrMessageBox.h"

#include <cstdio>

namespace tolm {

BoxAnswer StderrMessageBox::show(BoxKind kind, const std::string& text, BoxButtons)
{
    const char* prefix = kind == BoxKind::Error ? "tolmwin: error: " : "tolmwin: ";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    return BoxAnswer::Ok;
}

} // namespace tolm
