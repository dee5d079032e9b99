#pragma once

#include <QString>

namespace tolm {

// The built-in user guide of the help window: a title line, then sections, each closed by a line
// of twelve asterisks. Lines end in a single line feed.
QString helpText();

} // namespace tolm
