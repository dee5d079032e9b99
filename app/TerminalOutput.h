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
    // Every result from now on is written at once, not when the buffer fills: for a reader at
    // the other end of a pipe that waits for the first lines.
    void flushEachResult() { m_flushEach = true; }
    // text as it is, then a newline.
    void message(std::string_view text);
    // "You must scan your drives first ", and how to.
    void notScanned();
    // Flushes the results; false (with a message) when they could not all be written.
    bool finish();

    // The system's texts, as the window shows them.
    static constexpr std::string_view NotScannedText = "You must scan your drives first ";
    static std::string noSuchThing(std::string_view text);

private:
    bool m_nul;
    bool m_flushEach = false;
    std::FILE* m_out;
    std::FILE* m_err;
};

} // namespace tolm
