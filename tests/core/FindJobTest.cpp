/*
 * Runs the find job over a small drive C in a scratch directory and checks what it reports and in
 * which order. The fixture builds the folders and the directory list, and find runs a new job over
 * that list with the real directory search and a recording sink. The sink keeps each event as a
 * line of text, such as count 1, so a test can compare the whole sequence or only the entries. The
 * list file belongs to the fixture because the job leaves it open when it ends, even when it ends
 * by an exception.
 */
#include "FindJob.h"
#include "DriveMap.h"
#include "FindRecordingSink.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ScratchDir.h"
#include "SystemDirectorySearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;

namespace {

// Works on a copy. It serves the tests where the order of names within a folder, which the file
// system decides, must not matter.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Drive C of a small machine, its list as a scan would write it, and the job's collaborators.
class FindJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drive is a folder of its own inside the scratch directory, so the list file written
        // beside it never turns up among the entries of C:\.
        m_root = m_dir.mkdirs("c");
        m_dir.write("c/AUTOEXEC.BAT", "");
        m_dir.write("c/WINDOWS/WIN.INI", "");
        m_dir.write("c/WINDOWS/README.TXT", "");
        m_dir.write("c/WINDOWS/SYSTEM/USER.DLL", "");
        // Begins with readme.txt, so a mask that did not have to match the whole name would
        // wrongly find it.
        m_dir.write("c/WINDOWS/SYSTEM/readme.txt.bak", "");
        m_dir.mkdirs("c/TEMP");
        m_drives.set('C', m_root);
        writeList("C:\\\r\nC:\\WINDOWS\r\nC:\\WINDOWS\\SYSTEM\r\nC:\\TEMP\r\n");
    }

    // The bytes go out as given, so a test controls the line ends, down to a last line without
    // one.
    void writeList(const std::string& bytes) { m_listPath = m_dir.write("tolmwin.dat", bytes); }

    // Each call makes a new job but records into the same sink, so a test that calls it in a loop
    // has to clear the sink first.
    void find(const std::string& mask, std::uint64_t capacity = FindJob::DefaultCapacity)
    {
        FindJob job(m_drives, m_search, m_sink, capacity);
        job.run(m_listPath, mask, m_listFile);
    }

    ScratchDir m_dir;
    std::string m_root;
    std::string m_listPath;
    DriveMap m_drives;
    SystemDirectorySearch m_search;
    FindRecordingSink m_sink;
    // Shows how far a job got: it is still closed if the list could not be opened, and open after
    // any later end.
    ListFile m_listFile;
};

} // namespace

TEST_F(FindJobTest, ReportsEachMatchAsAFullPathWithEveryStepInOrder)
{
    find("readme.txt");
    std::vector<std::string> perLine = { "status ", "step", "status Working" };
    // Three opening events, three for each of the four list lines, two for the one match and three
    // closing ones make 20. The entry and its count follow the events of the line whose folder
    // holds it, here the second.
    std::vector<std::string> expected = { "started", "shown", "count 0" };
    for (int line = 0; line < 4; ++line) {
        expected.insert(expected.end(), perLine.begin(), perLine.end());
        if (line == 1) { // C:\WINDOWS
            expected.push_back("entry C:\\WINDOWS\\README.TXT");
            expected.push_back("count 1");
        }
    }
    expected.insert(expected.end(), { "status Done", "reset", "focus" });
    EXPECT_EQ(m_sink.events(), expected);
    // The job leaves the list open for WinThread1ThreadTerminate or the results window.
    EXPECT_TRUE(m_listFile.isOpen());
}

// Case does not count: readme.txt finds README.TXT. The mask *.* also takes names without a dot,
// and its 14 entries are 3 from the root, which reports no . or .. of its own, 5 from WINDOWS, 4
// from SYSTEM and 2 from the empty TEMP.
TEST_F(FindJobTest, MasksFindTheirEntries)
{
    struct Case {
        const char* mask;
        std::vector<std::string> entries;
    } cases[] = {
        { "*.bat", { "C:\\AUTOEXEC.BAT" } }, // in a root: no doubled backslash
        { "win.ini", { "C:\\WINDOWS\\WIN.INI" } },
        { "system", { "C:\\WINDOWS\\SYSTEM" } }, // a folder is an entry too
        { "*.*",
            { "C:\\AUTOEXEC.BAT", "C:\\TEMP", "C:\\TEMP\\.", "C:\\TEMP\\..", "C:\\WINDOWS",
                "C:\\WINDOWS\\.", "C:\\WINDOWS\\..", "C:\\WINDOWS\\README.TXT",
                "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\.", "C:\\WINDOWS\\SYSTEM\\..",
                "C:\\WINDOWS\\SYSTEM\\USER.DLL", "C:\\WINDOWS\\SYSTEM\\readme.txt.bak",
                "C:\\WINDOWS\\WIN.INI" } },
        { "*e*.*t*",
            { "C:\\AUTOEXEC.BAT", "C:\\WINDOWS\\README.TXT",
                "C:\\WINDOWS\\SYSTEM\\readme.txt.bak" } },
        { "*.tx?", { "C:\\WINDOWS\\README.TXT" } },
        { "readme.tx?", { "C:\\WINDOWS\\README.TXT" } },
        { "readme.txt?", {} }, // '?' is one character, never none
        { "temp", { "C:\\TEMP" } },
        { "readme", {} }, // no dot: the whole name
        { ".", { "C:\\TEMP\\.", "C:\\WINDOWS\\.", "C:\\WINDOWS\\SYSTEM\\." } },
        { "..", { "C:\\TEMP\\..", "C:\\WINDOWS\\..", "C:\\WINDOWS\\SYSTEM\\.." } },
        { "...", {} },
        { "nothing.here", {} },
        // a separator matches nothing rather than another folder's entries under a wrong path
        { "SYSTEM\\USER.DLL", {} },
        { "SYSTEM/USER.DLL", {} },
        { "..\\*.*", {} },
    };
    for (const Case& c : cases) {
        m_sink.clear();
        find(c.mask);
        EXPECT_EQ(sorted(m_sink.entries()), sorted(c.entries)) << "mask " << c.mask;
        // Holds for masks without a match too, which shows that the job ran to its end and did not
        // stop early.
        EXPECT_EQ(m_sink.events().back(), "focus") << "mask " << c.mask;
    }
}

TEST_F(FindJobTest, DotEntriesComeFirstInEachFolder)
{
    find("*.*");
    std::vector<std::string> entries = m_sink.entries();
    auto at = std::find(entries.begin(), entries.end(), "C:\\WINDOWS\\.");
    ASSERT_NE(at, entries.end());
    EXPECT_EQ(*(at + 1), "C:\\WINDOWS\\..");
    // WINDOWS is second in the list, so what comes before is an entry of the root. C:\WINDOWS
    // itself may stand there, as it lacks the closing backslash of the prefix.
    EXPECT_TRUE(at == entries.begin() || !(at - 1)->starts_with("C:\\WINDOWS\\"));
}

TEST_F(FindJobTest, CountsEveryEntryAdded)
{
    m_dir.write("c/TEMP/a.txt", ""); // with README.TXT and readme.txt.bak: three in three folders
    m_dir.write("c/TEMP/b.doc", "");
    // Takes a.txt, README.TXT and readme.txt.bak but not b.doc. The count goes up by one for each
    // and carries on from folder to folder.
    find("*.txt*");
    std::vector<std::string> counts;
    for (const std::string& e : m_sink.events())
        if (e.starts_with("count "))
            counts.push_back(e);
    EXPECT_EQ(counts, (std::vector<std::string> { "count 0", "count 1", "count 2", "count 3" }));
    EXPECT_EQ(FindJob::matchesText(3), "Matches Found: 3");
}

TEST_F(FindJobTest, FoldersGoneOrNotFoldersContributeNothingSilently)
{
    std::filesystem::remove_all(m_root + "/WINDOWS/SYSTEM");
    // WINDOWS now a link to another folder, TEMP a file: neither is searched.
    std::filesystem::remove_all(m_root + "/WINDOWS");
    std::filesystem::create_directory_symlink(m_root + "/TEMP", m_root + "/WINDOWS");
    // Lies behind the link as well, so a job that followed it would also report
    // C:\WINDOWS\inside.txt.
    m_dir.write("c/TEMP/inside.txt", "");
    // The lines for SYSTEM, which is gone, AUTOEXEC.BAT, which is a file, and E:, which has no
    // drive, must add nothing, and the TEMP line after them must still be searched.
    writeList(
        "C:\\\r\nC:\\WINDOWS\r\nC:\\WINDOWS\\SYSTEM\r\nC:\\AUTOEXEC.BAT\r\nE:\\X\r\nC:\\TEMP\r\n");
    find("*.*");
    EXPECT_EQ(sorted(m_sink.entries()),
        sorted({ "C:\\AUTOEXEC.BAT", "C:\\TEMP", "C:\\WINDOWS", "C:\\TEMP\\.", "C:\\TEMP\\..",
            "C:\\TEMP\\inside.txt" }));
    EXPECT_EQ(m_sink.milestones(),
        (std::vector<std::string> { "started", "shown", "status Done", "reset", "focus" }));
}

TEST_F(FindJobTest, ALineThatLeavesItsDriveIsPassedOver)
{
    // Forty steps up lead past the host's own root from any usual scratch directory, so a plain
    // join would end in the host's /etc. The last line, C:\.\TEMP, stays within the drive but is
    // passed over as well because of its dot.
    std::string outside = "C:";
    for (int i = 0; i < 40; ++i)
        outside += "\\..";
    writeList("C:\\\r\n" + outside + "\\etc\r\n" + outside + "\r\nC:\\.\\TEMP\r\n");
    find("*");
    EXPECT_EQ(sorted(m_sink.entries()), sorted({ "C:\\AUTOEXEC.BAT", "C:\\TEMP", "C:\\WINDOWS" }))
        << "only the root is searched";
}

// The host allows a backslash or a line break in a name, but C:\TEMP\back\slash.txt would read as
// slash.txt in a folder named back. All three files fit the mask, so it is not the mask that
// leaves two of them out.
TEST_F(FindJobTest, NamesThatCannotBeWrittenAsEntriesAreLeftOut)
{
    m_dir.write("c/TEMP/back\\slash.txt", "");
    m_dir.write("c/TEMP/line\nbreak.txt", "");
    m_dir.write("c/TEMP/plain.txt", "");
    find("*.txt");
    EXPECT_EQ(
        sorted(m_sink.entries()), sorted({ "C:\\TEMP\\plain.txt", "C:\\WINDOWS\\README.TXT" }));
}

// The first two modes let another user reach the drive and the list, so that WINDOWS, with mode 0,
// is the only thing closed to the child.
TEST_F(FindJobTest, UnreadableFolderIsSkipped)
{
    ::chmod(m_dir.path().c_str(), 0755);
    ::chmod(m_listPath.c_str(), 0644);
    ::chmod((m_root + "/WINDOWS").c_str(), 0);
    // Root reads every folder: the job runs in a child that has dropped to nobody.
    int pipeFds[2];
    // What the child records stays in its own memory, so it sends its entries through this pipe,
    // one to a line, followed by its last event without a line end.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The groups have to go before the user id, because a process that has given up root may
        // no longer change them. A run that is not root skips this, as mode 0 already shuts it
        // out.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        find("*.*");
        std::string out;
        for (const std::string& e : m_sink.entries())
            out += e + "\n";
        out += m_sink.events().back();
        ssize_t written = ::write(pipeFds[1], out.data(), out.size());
        ::_exit(written == ssize_t(out.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string got;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting for the child: the other way round, a child facing a full
    // pipe and a waiting parent would block each other. The end is seen only because the parent
    // has closed its own write end.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod((m_root + "/WINDOWS").c_str(), 0755);
    // Stands after WINDOWS has its mode back, since a failed ASSERT leaves the test at once. Exit
    // code 2 means the child could not change user, 3 that its output was not written in full.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < got.size(); start = end + 1) {
        // The last piece has no line end, so find gives npos and min cuts it at the end of the
        // text. For "a\nfocus" the ends are 1 and 7, and the next start, 8, stops the loop.
        end = std::min(got.find('\n', start), got.size());
        lines.push_back(got.substr(start, end - start));
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "focus"); // the job went on to its end without a message
    lines.pop_back();
    // WINDOWS itself is an entry of the root; what lies in and below it cannot be listed.
    EXPECT_EQ(sorted(lines),
        sorted({ "C:\\AUTOEXEC.BAT", "C:\\TEMP", "C:\\WINDOWS", "C:\\TEMP\\.", "C:\\TEMP\\.." }));
}

TEST_F(FindJobTest, ListThatCannotBeOpenedIsFileBusy)
{
    // Gone between the count and the job, or held by an append of a scan.
    for (bool gone : { true, false }) {
        m_sink.clear();
        ListFile append;
        if (gone)
            std::filesystem::remove(m_listPath);
        else
            append = ListFile::openForAppend(m_listPath);
        // Makes sure the second pass really holds the list, as the job would otherwise open it and
        // the test would check nothing.
        ASSERT_TRUE(gone || append.isOpen());
        find("*.*");
        // The list is opened between started and shown, so a failure there leaves the box as the
        // only other event.
        EXPECT_EQ(m_sink.events(), (std::vector<std::string> { "started", "box plain File Busy" }));
        EXPECT_FALSE(m_listFile.isOpen());
        // Puts the removed list back, as the second pass needs it for the append.
        writeList("C:\\\r\n");
    }
}

TEST_F(FindJobTest, EmptyListIsDoneAtOnce)
{
    writeList("");
    EXPECT_EQ(FindJob::countLines(m_listPath), 0u);
    find("*.*");
    EXPECT_EQ(m_sink.events(),
        (std::vector<std::string> {
            "started", "shown", "count 0", "status Done", "reset", "focus" }));
}

TEST_F(FindJobTest, CountsLinesAsTheJobReadsThem)
{
    EXPECT_EQ(FindJob::countLines(m_listPath), 4u);
    writeList("C:\\\r\nC:\\A\r\nC:\\B"); // a last line without its line end still counts
    EXPECT_EQ(FindJob::countLines(m_listPath), 3u);
    std::filesystem::remove(m_listPath);
    // Keeps a list that cannot be opened apart from an empty one, which counts 0.
    EXPECT_EQ(FindJob::countLines(m_listPath), std::nullopt);
}

TEST_F(FindJobTest, FullListStopsWithTooManyFilesKeepingTheEntries)
{
    // The root alone has three entries under *.*, so the list is full before WINDOWS can add any.
    find("*.*", 3);
    std::vector<std::string> events = m_sink.events();
    EXPECT_EQ(m_sink.entries().size(), 3u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "box error Too Many Files");
    // Searches from the back, so it gives the latest event with the prefix. Some event must have
    // that prefix, because the result is read without a check.
    auto lastOf = [&](std::string_view prefix) {
        return *std::find_if(events.rbegin(), events.rend(),
            [&](const std::string& e) { return e.starts_with(prefix); });
    };
    EXPECT_EQ(lastOf("count "), "count 3");
    EXPECT_EQ(lastOf("status "), "status Working");
    // Nothing after the box: no Done, the progress and the focus as they were.
    EXPECT_EQ(std::count(events.begin(), events.end(), "reset"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "focus"), 0);
}

TEST_F(FindJobTest, KillEndsTheJobWhereItStandsAndLeavesTheListToTheCloser)
{
    std::atomic<bool> kill { false };
    setThreadKillFlag(&kill);
    // Raises the flag at the first entry, while the root still has two more names. The count for
    // that entry is still reported, and the job throws before it adds another.
    m_sink.hook = [&](const std::string& event) {
        if (event.starts_with("entry "))
            kill = true;
    };
    EXPECT_THROW(find("*.*"), JobKilled);
    // The flag is a local of this test, so the thread must not keep its address once the test
    // returns.
    setThreadKillFlag(nullptr);
    std::vector<std::string> events = m_sink.events();
    EXPECT_EQ(m_sink.entries().size(), 1u);
    EXPECT_EQ(events.back(), "count 1"); // nothing after the next name was reached
    EXPECT_TRUE(m_listFile.isOpen());
}

TEST_F(FindJobTest, ReadErrorEndsTheJobWithoutAMessage)
{
    m_listPath = "/proc/self/mem"; // opens, but reading at offset 0 fails (EIO)
    EXPECT_THROW(find("*.*"), IoError);
    // The first read comes after shown and count 0. Unlike a failed open, a failed read shows no
    // box, and the exception is all the caller gets.
    EXPECT_EQ(m_sink.events(), (std::vector<std::string> { "started", "shown", "count 0" }));
    EXPECT_TRUE(m_listFile.isOpen());
}

TEST_F(FindJobTest, ResultsFollowTheListsOrderWhateverTheThreadsDo)
{
    // Enough folders for many batches on every search thread, listed in no sorted order.
    std::string list = "C:\\\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 1500; ++i) {
        // 7919 and 1500 share no factor, so each number from 0 to 1499 comes up exactly once, in
        // the order f0, f419, f838, f1257, f176 and so on.
        const std::string name = "f" + std::to_string((i * 7919) % 1500);
        m_dir.write("c/" + name + "/" + name + ".txt", "");
        list += "C:\\" + name + "\r\n";
        expected.push_back("C:\\" + name + "\\" + name + ".txt");
    }
    writeList(list);
    // The root's own entries do not fit this mask, as its folders f0 to f1499 lack the .txt, so
    // each listed folder below it gives exactly one entry. The comparison is left unsorted because
    // the order is what is tested.
    find("f*.txt");
    EXPECT_EQ(m_sink.entries(), expected);
    EXPECT_EQ(m_sink.events().back(), "focus");
}
