#include "TerminalOutput.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace tolm {

TerminalOutput::TerminalOutput(bool nulTerminated, std::FILE* out, std::FILE* err)
    : m_nul(nulTerminated)
    , m_out(out)
    , m_err(err)
{
    // Results for a file or a pipe go in large writes: a query may print millions of them. Once,
    // before anything is written, and to a buffer that lives as long as the stream.
    static bool buffered = false;
    if (out == stdout && !buffered && ::isatty(::fileno(out)) != 1) {
        static char buffer[1 << 20];
        buffered = std::setvbuf(out, buffer, _IOFBF, sizeof buffer) == 0;
    }
}

void TerminalOutput::result(std::string_view path)
{
    std::fwrite(path.data(), 1, path.size(), m_out);
    std::fputc(m_nul ? '\0' : '\n', m_out);
    if (m_flushEach)
        std::fflush(m_out);
}

void TerminalOutput::notScanned()
{
    message(NotScannedText);
    message("tolmwin: scan them with: tolmwin scanall");
}

void TerminalOutput::message(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), m_err);
    std::fputc('\n', m_err);
    std::fflush(m_err);
}

bool TerminalOutput::finish()
{
    // ferror stays set once a write has failed, so a failure during an earlier result is caught
    // even when this flush succeeds.
    if (std::fflush(m_out) == 0 && !std::ferror(m_out))
        return true;
    message(std::string("tolmwin: cannot write the results: ") + std::strerror(errno));
    return false;
}

std::string TerminalOutput::noSuchThing(std::string_view text)
{
    return "No Such Thing As " + std::string(text) + ".";
}

} // namespace tolm
