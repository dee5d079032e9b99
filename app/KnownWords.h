#pragma once

#include "TerminalCommand.h"

#include <span>
#include <string>
#include <string_view>

namespace tolm {

// Who runs a first word of tolmwin's command line.
enum class WordTaker {
    Terminal, // TerminalCommand takes it apart and TerminalWords runs it, with no display
    Scan, // CommandLineScan, in tolmwin itself, with no display
    Window, // handed over to tolmwin-desktop: the window, the tray, the desktop search
};

struct KnownWord {
    std::string_view name;
    WordTaker taker;
    TerminalCommand::Word word = TerminalCommand::Word::Usage; // for a Terminal word
    bool anyCase = false; // the word is taken in any letter case (A to Z)
    // Offered to a person: completed, suggested for a near miss, in --help and the man page.
    bool offered = true;
};

// Every first word that tolmwin knows, in one table; any other first word is a usage error, and
// only a command line without words starts the window.
class KnownWords {
public:
    static std::span<const KnownWord> all();

    // The entry of a first argument, or none.
    static const KnownWord* find(std::string_view argument);

    // The offered word that a mistyped argument most likely meant ("quer", "CD"), or empty when
    // none is near enough to suggest ("help" is --help).
    static std::string_view nearest(std::string_view argument);
};

} // namespace tolm
