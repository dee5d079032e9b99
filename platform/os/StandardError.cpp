/*
 * Writes raw text to standard error and escapes text for display; the escaping is a separate step
 * that callers apply themselves.
 */
#include "StandardError.h"

#include "WriteAll.h"

#include <cstdio>
#include <unistd.h>

namespace tolm {

void writeStandardError(std::string_view text)
{
    writeAll(STDERR_FILENO, text);
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes;
        // unsigned, they stay unescaped, so UTF-8 survives.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Room for four characters such as \x1b and the closing null.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tolm
