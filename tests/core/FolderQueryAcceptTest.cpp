#include "CrlfText.h"
#include "FixtureTree.h"
#include "FolderQuery.h"

#include <gtest/gtest.h>

using namespace tolm;

// Lines that the filter refuses take no place of the limit, so the places go to the next
// matches in the lookup's order; once the places are full the filter is not asked again.
TEST(FolderQueryAccept, RefusedLinesLeaveTheirPlacesToTheNextMatches)
{
    test::FixtureTree dir;
    const std::string list = dir.touch("tolmwin.dat",
        test::crlfText({ "C:\\", "C:\\gone\\temp", "C:\\temp", "C:\\gone\\temp2", "C:\\temp2",
            "C:\\x\\temp", "C:\\y\\temp", "C:\\z\\temp" }));
    FolderQuery query(list);
    std::vector<std::string> asked;
    query.setAccept([&asked](std::string_view line) {
        asked.emplace_back(line);
        return line.find("gone") == std::string_view::npos;
    });
    FolderQuery::Result result = query.run("temp", std::nullopt, 2);
    ASSERT_EQ(result.status, FolderQuery::Status::Done);
    std::vector<std::string> lines;
    for (const FolderQuery::Match& match : result.matches)
        lines.push_back(match.line);
    EXPECT_EQ(lines, (std::vector<std::string> { "C:\\temp", "C:\\x\\temp" }));
    // Pass 1 (name temp) filled its two places at C:\x\temp; pass 2 took C:\temp2 after
    // refusing C:\gone\temp2; the later names temp were not asked about.
    EXPECT_EQ(asked,
        (std::vector<std::string> {
            "C:\\gone\\temp", "C:\\temp", "C:\\gone\\temp2", "C:\\temp2", "C:\\x\\temp" }));

    // Without a limit every refused line is still left out.
    result = query.run("temp", std::nullopt);
    EXPECT_EQ(result.matches.size(), 5u);
}
