#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolm {

// A command line of the words a terminal user types (--help, --version, open, cd, query, find,
// init, index), taken apart. Options stand before the text; "--" ends them, and after the first
// word of the text every word is text.
struct TerminalCommand {
    enum class Word { Help, Version, Open, Cd, Query, Find, Init, Index, Drives, Watch, Usage };
    enum class Shell { Bash, Zsh, Fish };

    Word word = Word::Usage;
    std::string text; // open, cd, query: the words joined by single blanks; find: the mask
    bool explore = false; // open --explore
    bool nulTerminated = false; // query -0, find -0
    bool unsorted = false; // find --unsorted
    bool count = false; // query --count
    bool all = false; // query --all: every folder, no text
    std::string picked; // cd --picked FOLDER: record a folder picked from query's output
    Shell shell = Shell::Bash; // init
    std::string functionName = "tcd"; // init --cmd
    std::size_t watchLimit = 0; // watch --watch-limit N; 0 for the default
    std::string problem; // Usage: what is wrong with the command line

    // Nothing when there is no argument or the first is a word of the scan or the window
    // (KnownWords); Usage with a problem for a word used wrongly and for a first argument that
    // is no known word (with the nearest word, if any). args come after the program name.
    static std::optional<TerminalCommand> parse(const std::vector<std::string>& args);

    // The problem of an argument that begins with a dash and is no option of its word.
    static std::string unknownOption(const std::string& option);

    // The usage of every word, the files and the environment, for --help.
    static std::string usage();
};

} // namespace tolm
