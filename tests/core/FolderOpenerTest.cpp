#include "FolderOpener.h"
#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "HostPathLine.h"
#include "RecordingCommandLine.h"

#include <gtest/gtest.h>

using namespace tolm;

namespace {

class FolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.set('C', m_dir.mkdirp("c"));
        m_drives.set('D', m_dir.mkdirp("c/mnt/d")); // a drive inside another
        m_dir.mkdirp("windir");
        m_dir.mkdirp("c/TEMP");
        m_dir.mkdirp("c/mnt/d/Photos");
    }

    test::FixtureTree m_dir;
    DriveMap m_drives;
    RecordingCommandLine m_commands;
    SettingsFile m_settings { m_dir.path("windir/tolmwin.ini") };
    FolderOpener m_opener { m_commands, m_drives, m_settings };
};

} // namespace

TEST_F(FolderOpenerTest, OnlyAnExistingFolderInsideItsDriveIsOpened)
{
    struct Case {
        const char* line;
        bool opens;
    } cases[] = {
        { "C:\\TEMP", true }, { "C:\\", true }, { "C:\\GONE", false },
        { "C:\\TEMP\\..\\TEMP", false }, // would leave nothing, but names no list folder
        { "D:\\..\\..\\TEMP", false }, // an existing folder outside drive D
        { "E:\\TEMP", false }, // no drive E
    };
    for (const Case& c : cases) {
        m_commands.clear();
        EXPECT_EQ(m_opener.show(c.line, false), c.opens) << c.line;
        EXPECT_EQ(m_commands.commandLines().size(), c.opens ? 1u : 0u) << c.line;
    }
    m_commands.clear();
    EXPECT_TRUE(m_opener.show("C:\\TEMP", true));
    EXPECT_EQ(m_commands.commandLines(), std::vector<std::string> { "explorer /e,C:\\TEMP" });
}

TEST_F(FolderOpenerTest, OpeningCreatesTheFreshSettingsFileOnlyWhenThereIsNone)
{
    EXPECT_FALSE(m_opener.open("C:\\GONE", "gone", false));
    EXPECT_FALSE(test::fileExists(m_settings.path()));

    ASSERT_TRUE(m_opener.open("C:\\TEMP", "temp", false));
    EXPECT_EQ(m_commands.commandLines(), std::vector<std::string> { "explorer C:\\TEMP" });
    SettingsFile::Lines expected = SettingsFile::freshLines();
    expected[SettingsFile::CursorLine - 1] = "C:\\TEMP";
    expected[SettingsFile::FirstRecentLine + SettingsFile::RecentCount - 2] = "temp";
    EXPECT_EQ(m_settings.readLines(SettingsFile::NoLimit), expected);

    // An existing file keeps its other lines.
    SettingsFile::Lines lines = expected;
    lines[SettingsFile::ExclusionsLine - 1] = "FG";
    m_settings.writeLines(lines);
    ASSERT_TRUE(m_opener.open("D:\\Photos", "pho", true));
    lines[SettingsFile::CursorLine - 1] = "D:\\Photos";
    std::rotate(lines.begin() + SettingsFile::FirstRecentLine - 1,
        lines.begin() + SettingsFile::FirstRecentLine,
        lines.begin() + SettingsFile::FirstRecentLine - 1 + SettingsFile::RecentCount);
    lines[SettingsFile::FirstRecentLine + SettingsFile::RecentCount - 2] = "pho";
    EXPECT_EQ(m_settings.readLines(SettingsFile::NoLimit), lines);
}

TEST_F(FolderOpenerTest, AHostPathLeadsBackToTheFirstListLineThatGivesIt)
{
    const std::string list = m_dir.touch("windir/tolmwin.dat",
        test::crlfText({ "C:\\", "C:\\mnt", "C:\\mnt\\d", "C:\\mnt\\d\\Photos", "C:\\temp",
            "C:\\TEMP", "D:\\", "D:\\Photos" }));
    struct Case {
        std::string host;
        std::optional<std::string> line;
    } cases[] = {
        { m_dir.path("c/TEMP"), "C:\\TEMP" }, // not C:\temp: host paths keep their case
        { m_dir.path("c/mnt/d/Photos"), "C:\\mnt\\d\\Photos" }, // the first of two drives
        { m_dir.path("c/mnt/d"), "C:\\mnt\\d" },
        { m_dir.path("c"), "C:\\" },
        { m_dir.path("c/Music"), std::nullopt },
        { m_dir.path("c/TEMP/"), std::nullopt },
        { m_dir.path("cc/TEMP"), std::nullopt }, // not inside drive C's directory
        { "relative/TEMP", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPathLine::find(list, m_drives, c.host), c.line) << c.host;
    EXPECT_EQ(HostPathLine::find(m_dir.path("windir/none.dat"), m_drives, m_dir.path("c/TEMP")),
        std::nullopt);
}
