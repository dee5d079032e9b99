#pragma once

#include <cstdio>
#include <string_view>

namespace tolm {

// What the terminal words print: results on standard output, each ended by a newline or a NUL,
// and messages on standard error, each on a line of its own.
class TerminalOutput {
public:
    static constexpr int Done = 0;
    static constexpr int NoMatch = 1;
    static constexpr int Trouble = 2; // no list, a bad command line, any other error

    explicit TerminalOutput(
        bool nulTerminated = false, std::FILE* out = stdout, std::FILE* err = stderr);

    void result(std::string_view path);
    // text as it is, then a newline.
    void message(std::string_view text);
    // Flushes the results; false (with a message) when they could not all be written.
    bool finish();

    // The system's texts, as the window shows them.
    static constexpr std::string_view NotScannedText = "You must scan your drives first ";
    static std::string noSuchThing(std::string_view text);

private:
    bool m_nul;
    std::FILE* m_out;
    std::FILE* m_err;
};

} // namespace tolm
