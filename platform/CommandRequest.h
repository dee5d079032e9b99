#pragma once

#include <string>

namespace tolm {

// What the program asks of the shell: a verb and the list path it acts on (a drive letter path
// such as C:\a\b, kept as written).
struct CommandRequest {
    enum class Verb {
        Folder, // "explorer " + folder
        Explore, // "explorer /e," + folder
        Select, // "explorer /select," + file
        SelectExplore, // "explorer /select," + file + ", /e, " + file
        Start, // "start " + file
    };

    Verb verb;
    std::string path;

    // The command line that the request has always stood for, for traces and test fakes.
    std::string commandLine() const;

    // Whether the request shows a file in its folder rather than opening what it names.
    bool selectsFile() const { return verb == Verb::Select || verb == Verb::SelectExplore; }

    // The verb as the opener program receives it: folder, explore, select or start.
    static const char* verbName(Verb verb);

    bool operator==(const CommandRequest&) const = default;
};

} // namespace tolm
