#include "FindEntryPath.h"

#include "DriveMap.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(FindEntryPath, TheFoldersHostPathJoinedWithTheName)
{
    DriveMap drives;
    drives.set('C', "/");
    drives.set('D', "/mnt/data");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        { "C:\\AUTOEXEC.BAT", "/AUTOEXEC.BAT" }, // in a root, after its backslash
        { "D:\\AUTOEXEC.BAT", "/mnt/data/AUTOEXEC.BAT" },
        { "D:\\WINDOWS\\WIN.INI", "/mnt/data/WINDOWS/WIN.INI" },
        { "D:\\a b\\$(x) 'q'", "/mnt/data/a b/$(x) 'q'" },
        { "D:\\WINDOWS\\.", "/mnt/data/WINDOWS/." }, // the entries of the folder itself
        { "D:\\WINDOWS\\..", "/mnt/data/WINDOWS/.." },
        { "D:\\..\\etc\\passwd", std::nullopt }, // a folder that leaves its drive
        { "E:\\x", std::nullopt }, // no drive behind the letter
        { "D:\\", std::nullopt }, // no name
        { "junk", std::nullopt },
    };
    for (const auto& [entry, host] : cases)
        EXPECT_EQ(FindEntryPath::hostPath(drives, entry), host) << entry;
}
