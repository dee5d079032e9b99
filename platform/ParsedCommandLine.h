#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolm {

// One of the program's command lines taken apart into what it asks for and the list path it
// names (a drive letter path such as C:\a\b, kept as written).
struct ParsedCommandLine {
    enum class Verb { Folder, Explore, Select, Start };

    Verb verb;
    std::string path;

    // Recognises the five forms; nothing for any other text or an empty path.
    static std::optional<ParsedCommandLine> parse(std::string_view commandLine);

    // The verb as the opener program receives it: folder, explore, select or start.
    static const char* verbName(Verb verb);
};

} // namespace tolm
