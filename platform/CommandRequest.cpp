/*
 * Builds command-line text and short verb names from a request by switching on the verb, falling
 * back to the plain folder form for a value outside the enumeration.
 */
#include "CommandRequest.h"

namespace tolm {

std::string CommandRequest::commandLine() const
{
    switch (verb) {
    case Verb::Folder:
        return "explorer " + path;
    case Verb::Explore:
        return "explorer /e," + path;
    case Verb::Select:
        return "explorer /select," + path;
    case Verb::SelectExplore:
        // For C:\a this gives "explorer /select,C:\a, /e, C:\a".
        return "explorer /select," + path + ", /e, " + path;
    case Verb::Start:
        return "start " + path;
    }
    return "explorer " + path;
}

const char* CommandRequest::verbName(Verb verb)
{
    switch (verb) {
    case Verb::Folder:
        return "folder";
    case Verb::Explore:
        return "explore";
    case Verb::Select:
    case Verb::SelectExplore:
        return "select";
    case Verb::Start:
        return "start";
    }
    return "folder";
}

} // namespace tolm
