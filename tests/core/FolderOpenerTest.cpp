#include "FolderOpener.h"

#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tolm;
using Outcome = FolderOpener::Outcome;
using Lines = std::vector<std::string>;

namespace {

// Drive C holds TEMP; C:\GONE is listed but not there, and Q: is no drive.
class FolderOpenerTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    const std::string m_temp = m_dir.mkdirp("c/TEMP");
    const DriveMap m_drives = DriveMap::fromSpecification("C=" + m_dir.path("c"));
    const SettingsFile m_settings { m_dir.mkdirp("win") + "/tolmwin.ini" };
    RecordingMessageBox m_boxes;
    RecordingCommandLine m_commands;

    Lines settings() const { return test::crlfLines(test::fileContent(m_settings.path())); }

    // The terminal's way: a gone folder passed over and noted, the settings made sure of.
    FolderOpener::Policy passingOver(std::vector<std::optional<std::string>>& gone) const
    {
        FolderOpener::Policy policy;
        policy.whenGone = [&gone](const std::string&, const std::optional<std::string>& host) {
            gone.push_back(host);
            return Outcome::Ignored;
        };
        policy.repairsSettings = true;
        return policy;
    }
};

TEST_F(FolderOpenerTest, TheWindowsWayRequestsThenStoresOrAsksAboutAGoneFolder)
{
    m_settings.writeLines(SettingsFile::freshLines());
    FolderOpener opener(m_boxes, m_commands, m_drives, m_settings);
    Lines order;
    FolderOpener::Result result = opener.open("temp", "C:\\TEMP", true, [&] {
        order.push_back(std::to_string(m_commands.calls().size()) + " requested");
        order.push_back(settings()[2].empty() ? "not stored yet" : "stored");
    });
    EXPECT_EQ(result.outcome, Outcome::Opened);
    EXPECT_EQ(result.host, m_temp);
    EXPECT_EQ(order, (Lines { "1 requested", "not stored yet" }));
    EXPECT_EQ(m_commands.calls(),
        (std::vector<RecordingCommandLine::Call> { { "explorer /e,C:\\TEMP", ShowMode::Normal } }));
    EXPECT_EQ(settings()[2], "C:\\TEMP");
    EXPECT_EQ(settings()[11], "temp");

    // Gone, or out of every drive: the dialog, whose Ignore goes on and Cancel ends.
    const Lines before = settings();
    m_boxes.scriptAnswer(BoxAnswer::Ignore);
    EXPECT_EQ(opener.open("gone", "C:\\GONE", false).outcome, Outcome::Ignored);
    EXPECT_EQ(opener.open("x", "Q:\\X", false).outcome, Outcome::Cancelled);
    ASSERT_EQ(m_boxes.boxes().size(), 2u);
    EXPECT_EQ(m_boxes.boxes()[0].text, OpenFolderLookup::invalidFolderText("C:\\GONE"));
    EXPECT_EQ(m_boxes.boxes()[0].buttons, BoxButtons::CancelIgnore);
    EXPECT_EQ(m_boxes.boxes()[1].text, OpenFolderLookup::invalidFolderText("Q:\\X"));
    EXPECT_EQ(m_commands.calls().size(), 1u);
    EXPECT_EQ(settings(), before);

    // The window repairs its settings file itself: here a missing one is an error, after the
    // request, as the store fails.
    std::filesystem::remove(m_settings.path());
    EXPECT_THROW(opener.open("temp", "C:\\TEMP", false), IoError);
    EXPECT_EQ(m_commands.calls().size(), 2u);
    EXPECT_FALSE(test::fileExists(m_settings.path()));
}

TEST_F(FolderOpenerTest, ARepairingPolicyMakesSureOfTheSettingsJustBeforeTheRequest)
{
    std::vector<std::optional<std::string>> gone;
    FolderOpener::Policy policy = passingOver(gone);
    Lines seenByRequest;
    policy.request = [&](const CommandRequest& request) -> std::optional<std::string> {
        seenByRequest = settings();
        m_commands.run(request, ShowMode::Normal);
        return std::nullopt;
    };
    FolderOpener opener(m_boxes, m_drives, m_settings, policy);

    // A folder that is gone opens nothing, so the file is left as it is: missing here.
    EXPECT_EQ(opener.open("gone", "C:\\GONE", false).outcome, Outcome::Ignored);
    EXPECT_EQ(opener.open("x", "Q:\\X", false).outcome, Outcome::Ignored);
    EXPECT_EQ(
        gone, (std::vector<std::optional<std::string>> { m_dir.path("c/GONE"), std::nullopt }));
    EXPECT_FALSE(test::fileExists(m_settings.path()));
    EXPECT_TRUE(m_boxes.boxes().empty());

    // An invalid file is replaced, and said so, before the folder's window is asked for.
    m_dir.touch("win/tolmwin.ini", test::crlfText({ ";", "[curstring]", "C:\\OLD", "[lastscan]" }));
    EXPECT_EQ(opener.open("temp", "C:\\TEMP", false).outcome, Outcome::Opened);
    EXPECT_EQ(m_boxes.texts(), Lines { "Removed invalid or old TOLMWIN.INI in Windows directory" });
    const SettingsFile::Lines freshLines = SettingsFile::freshLines();
    const Lines fresh(freshLines.begin(), freshLines.end());
    EXPECT_EQ(seenByRequest, fresh);
    Lines stored = fresh;
    stored[2] = "C:\\TEMP";
    stored[11] = "temp";
    EXPECT_EQ(settings(), stored);
    EXPECT_EQ(m_commands.commandLines(), Lines { "explorer C:\\TEMP" });
}

TEST_F(FolderOpenerTest, WithoutARequestOrWithOneThatCannotStart)
{
    std::vector<std::optional<std::string>> gone;
    // cd: nothing is started, the folder is stored all the same.
    FolderOpener cd(m_boxes, m_drives, m_settings, passingOver(gone));
    FolderOpener::Result result = cd.open("temp", "C:\\TEMP", false);
    EXPECT_EQ(result.outcome, Outcome::Opened);
    EXPECT_EQ(result.host, m_temp);
    EXPECT_EQ(settings()[2], "C:\\TEMP");

    // An opener that cannot start: why, and nothing stored; the file was made sure of already.
    std::filesystem::remove(m_settings.path());
    FolderOpener::Policy policy = passingOver(gone);
    policy.request = [](const CommandRequest& request) -> std::optional<std::string> {
        return "cannot start for " + request.commandLine();
    };
    bool afterRequest = false;
    result
        = FolderOpener(m_boxes, m_drives, m_settings, policy).open("temp", "C:\\TEMP", true, [&] {
              afterRequest = true;
          });
    EXPECT_EQ(result.outcome, Outcome::NotStarted);
    EXPECT_EQ(result.problem, "cannot start for explorer /e,C:\\TEMP");
    EXPECT_FALSE(afterRequest);
    const SettingsFile::Lines fresh = SettingsFile::freshLines();
    EXPECT_EQ(settings(), Lines(fresh.begin(), fresh.end()));
    EXPECT_TRUE(gone.empty());
}

} // namespace
