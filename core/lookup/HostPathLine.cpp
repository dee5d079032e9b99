/*
 * Turns the host path into each list line that a drive root could give it, then reads the list
 * block by block for the first of these that it really holds. The list is not opened when no root
 * covers the path. A path under two nested roots has two candidates, and the order of the list
 * decides between them, not the drive letter.
 */
#include "HostPathLine.h"

#include "DriveMap.h"
#include "LineMatcher.h"
#include "ListStream.h"
#include "OpenFolderLookup.h"

#include <algorithm>
#include <vector>

namespace tolm {

namespace {

// The list lines that would give hostPath: one for each drive whose directory holds it.
std::vector<std::string> candidateLines(const DriveMap& drives, const std::string& hostPath)
{
    std::vector<std::string> lines;
    if (hostPath.find('\\') != std::string::npos)
        return lines; // a backslash never comes out of a list line
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> root = drives.root(letter);
        if (!root)
            continue;
        // With root /mnt/c, the path /mnt/c/a/b leaves a/b and becomes C:\a\b; the slash in the
        // last prefix test keeps /mnt/cd out. A root of / needs its own case, since adding a slash
        // would make //.
        std::string rest;
        if (hostPath == *root)
            rest.clear();
        else if (*root == "/" && hostPath.starts_with('/'))
            rest = hostPath.substr(1);
        else if (hostPath.starts_with(*root + '/'))
            rest = hostPath.substr(root->size() + 1);
        else
            continue;
        std::replace(rest.begin(), rest.end(), '/', '\\');
        lines.push_back(std::string { letter, ':', '\\' } + rest);
    }
    return lines;
}

} // namespace

std::optional<std::string> HostPathLine::find(
    const std::string& listPath, const DriveMap& drives, const std::string& hostPath)
{
    const std::vector<std::string> candidates = candidateLines(drives, hostPath);
    if (candidates.empty())
        return std::nullopt;
    std::vector<LineMatcher> matchers;
    for (const std::string& line : candidates)
        matchers.emplace_back(line, LineMatcher::Rule::LineEquals, OpenFolderLookup::LineLimit);

    ListStream list(listPath);
    if (!list.open())
        return std::nullopt;
    std::string_view block;
    while (list.nextBlock(block)) {
        // The matchers fold A to Z; the host path is exact, so each hit is compared again.
        const char* first = nullptr;
        std::string_view firstLine;
        for (const LineMatcher& matcher : matchers) {
            const char* from = block.data();
            while (std::optional<LineMatcher::Found> found = matcher.find(block, from)) {
                if (std::find(candidates.begin(), candidates.end(), found->line)
                    != candidates.end()) {
                    // The matchers run one after another over the same block, so the lowest
                    // address marks the line that stands first in the list.
                    if (!first || found->line.data() < first) {
                        first = found->line.data();
                        firstLine = found->line;
                    }
                    // Later hits of this matcher lie further down the block.
                    break;
                }
                from = found->next;
            }
        }
        if (first)
            return std::string(firstLine);
    }
    return std::nullopt;
}

} // namespace tolm
