/*
 * Takes a command line apart by its leading text: parse strips the first prefix that matches,
 * which fixes the verb, and keeps the rest as the path. The prefixes are compared exactly, case
 * and spaces included.
 */
#include "ParsedCommandLine.h"

namespace tolm {

namespace {
bool takePrefix(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}
} // namespace

std::optional<ParsedCommandLine> ParsedCommandLine::parse(std::string_view line)
{
    ParsedCommandLine parsed { Verb::Folder, {} };
    // The longer explorer forms first: "explorer " is a prefix of both.
    if (takePrefix(line, "explorer /select,")) {
        parsed.verb = Verb::Select;
        constexpr std::string_view Tree = ", /e, ";
        // The path may stand twice around Tree and is cut to one copy only when both halves are
        // equal: "C:\a, /e, C:\a" has 14 characters, so half is (14 - 6) / 2 = 4. Splitting by
        // length also works when the path itself contains ", /e, ".
        size_t half = line.size() >= Tree.size() ? (line.size() - Tree.size()) / 2 : 0;
        if (half > 0 && line.size() == 2 * half + Tree.size()
            && line.substr(half, Tree.size()) == Tree
            && line.substr(0, half) == line.substr(half + Tree.size()))
            line = line.substr(0, half);
    } else if (takePrefix(line, "explorer /e,")) {
        parsed.verb = Verb::Explore;
    } else if (takePrefix(line, "explorer ")) {
        parsed.verb = Verb::Folder;
    } else if (takePrefix(line, "start ")) {
        parsed.verb = Verb::Start;
    } else {
        return std::nullopt;
    }
    if (line.empty())
        return std::nullopt;
    parsed.path = line;
    return parsed;
}

const char* ParsedCommandLine::verbName(Verb verb)
{
    switch (verb) {
    case Verb::Folder:
        return "folder";
    case Verb::Explore:
        return "explore";
    case Verb::Select:
        return "select";
    case Verb::Start:
        return "start";
    }
    return "folder";
}

} // namespace tolm
