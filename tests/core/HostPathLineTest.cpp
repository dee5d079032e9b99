/*
 * Turns host paths back into lines of the folder list and checks which line comes out, with
 * nullopt standing for no line. The fixture maps C and D onto scratch folders, and each case
 * passes one host path with the same list to HostPathLine::find.
 */
#include "HostPathLine.h"
#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>

using namespace tolm;

namespace {

class HostPathLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.set('C', m_dir.mkdirp("c"));
        m_drives.set('D', m_dir.mkdirp("c/mnt/d")); // a drive inside another
        m_dir.mkdirp("windir");
    }

    test::FixtureTree m_dir;
    DriveMap m_drives;
};

} // namespace

TEST_F(HostPathLineTest, AHostPathLeadsBackToTheFirstListLineThatGivesIt)
{
    // D's directory lies inside C's, so C:\mnt\d\Photos and D:\Photos both give c/mnt/d/Photos,
    // and the line listed first must win. TEMP and Photos are never created on disk, so the answer
    // cannot depend on their existing.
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
    // A list file that does not exist gives no line either.
    EXPECT_EQ(HostPathLine::find(m_dir.path("windir/none.dat"), m_drives, m_dir.path("c/TEMP")),
        std::nullopt);
}
