#include "SubfolderEntry.h"
#include "Directory.h"
#include "DirectoryReader.h"
#include "ExclusionRules.h"
#include "FolderExclusions.h"

#include <gtest/gtest.h>

using namespace tolm;

// A damaged filesystem may list an empty name: it gets no line (it would end the line in a
// separator) and is never handed to the exclusions, with rules or without.
TEST(SubfolderEntry, AnEmptyNameGetsNoLine)
{
    char buffer[64];
    const Directory none;
    const DirectoryReader reader(none, buffer, sizeof buffer);
    const ExclusionRules rules = ExclusionRules::fromText("node_modules\n", "test");
    const FolderExclusions withRules(rules, "C:\\", { "/" });
    const FolderExclusions withoutRules;
    for (const FolderExclusions* exclusions : { &withRules, &withoutRules }) {
        const DirectoryReader::Entry empty { "", DirectoryReader::Kind::Directory };
        EXPECT_FALSE(isSubfolderWithLine(reader, empty, "C:\\a", 1, 258, *exclusions));
        const DirectoryReader::Entry named { "b", DirectoryReader::Kind::Directory };
        EXPECT_TRUE(isSubfolderWithLine(reader, named, "C:\\a", 1, 258, *exclusions));
    }
}
