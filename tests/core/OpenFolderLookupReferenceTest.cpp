// The lookup against a plain reading of its rules: the list read line by line, every pass
// reading its whole search order, the list opened again where a pass starts over. Random
// lists, cursors, texts, vanished folders and dialog answers, with the list deleted or
// replaced while a dialog is up, must give the same boxes, command lines, results and
// settings file, whether the lookup skips the reads that cannot match or not, and whether it
// reads through the list's index.

#include "AtomicFile.h"
#include "CrlfText.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "FixtureTree.h"
#include "LineReader.h"
#include "ListIndexBuilder.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "TextCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>

using namespace tolm;

namespace {

// Draws a Scenario from a seeded generator, plays it through transcript once for each Impl, and
// compares the resulting strings. A Scenario is plain data and is only read while it is played:
// transcript turns it into a folder tree, a list and a settings file, then runs its lookups in
// order. ScenarioBox stands between the lookup and the list, since a dialog is the moment at which
// the list can change under a running lookup. The settings file and the dialog count carry over
// from one lookup to the next within a transcript.
struct Scenario {
    std::vector<std::string> list;
    bool lastLineEnd = true;
    std::vector<std::string> missing; // folders of the list that do not exist
    std::optional<std::string> cursor;
    std::vector<std::pair<std::string, bool>> lookups; // text, use explorer
    std::vector<BoxAnswer> answers; // for the dialogs, in order (then Cancel)
    // At dialog number first: 1 deletes the list, 2 replaces it with `replacement`.
    std::map<size_t, int> events;
    std::vector<std::string> replacement;
};

// Answers the dialogs from the scenario and acts on the list at the given ones.
class ScenarioBox : public RecordingMessageBox {
public:
    ScenarioBox(const Scenario& scenario, const test::FixtureTree& dir, bool indexed)
        : m_scenario(scenario)
        , m_dir(dir)
        , m_indexed(indexed)
    { }
    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override
    {
        RecordingMessageBox::show(kind, text, buttons);
        if (buttons == BoxButtons::Ok)
            return BoxAnswer::Ok;
        // Numbers the dialogs from 0 through all lookups of a transcript, which share one box
        // object. Boxes with only an Ok button returned above, so they use up neither a number nor
        // an answer.
        size_t n = m_dialogs++;
        auto event = m_scenario.events.find(n);
        if (event != m_scenario.events.end()) {
            std::string list = m_dir.path("windir/tolmwin.dat");
            if (event->second == 1)
                std::filesystem::remove(list);
            else
                writeFileAtomically(list, test::crlfText(m_scenario.replacement));
            // The index has to follow the new list before the lookup reads on; after a deletion
            // there is no list to index.
            if (m_indexed && event->second != 1)
                ListIndexBuilder::buildFor(list);
        }
        // The event has already happened when the answer goes back, so an Ignore makes the lookup
        // go on with the list changed. Running out of answers gives Cancel, which ends the lookup.
        return n < m_scenario.answers.size() ? m_scenario.answers[n] : BoxAnswer::Cancel;
    }

private:
    const Scenario& m_scenario;
    const test::FixtureTree& m_dir;
    bool m_indexed; // the list's index is written after each replacement
    size_t m_dialogs = 0;
};

// The rules read plainly: a whole list per open, line by line, three full passes.
class ReferenceLookup {
public:
    ReferenceLookup(MessageBoxService& boxes, CommandLineService& commands, const DriveMap& drives,
        std::string listPath, SettingsFile settings)
        : m_boxes(boxes)
        , m_commands(commands)
        , m_drives(drives)
        , m_listPath(std::move(listPath))
        , m_settings(std::move(settings))
    { }

    // Returns 3 when a dialog is answered with anything but Ignore, else 2, whether a folder was
    // opened, nothing matched or the list could not be read. The box texts tell these apart in the
    // transcript.
    int run(const std::string& text, bool useExplorer)
    {
        std::vector<std::string> list;
        if (!open(list)) {
            m_boxes.show(BoxKind::Information, "You must scan your drives first ", BoxButtons::Ok);
            return 2;
        }
        // pos is the next line to examine; start is the index after the cursor line, or 0 without
        // a cursor line in the list. With the cursor at index 2 of 5 lines, start is 3: each pass
        // examines 3 and 4, opens the list again, then takes 0, 1 and 2, so the cursor line comes
        // last.
        size_t pos = 0, start = 0;
        bool fresh = true;
        if (std::optional<std::string> cursor = m_settings.readCursor()) {
            fresh = false;
            // A cursor that is not found leaves pos at the end of the list and start at 0, so the
            // first pass has to open the list again.
            for (pos = 0; pos < list.size(); ++pos) {
                if (equalsFold(list[pos], *cursor)) {
                    start = ++pos;
                    break;
                }
            }
        }
        for (int pass = 1; pass <= 3; ++pass) {
            // Goes on from the shared pos, so a call resumes where the one before stopped. An
            // empty result means that no match ended the lookup: there was none, or each was
            // ignored.
            auto examine = [&](size_t end) -> std::optional<int> {
                for (; pos < end && pos < list.size(); ++pos) {
                    const std::string& line = list[pos];
                    if (!matches(pass, line, text))
                        continue;
                    std::optional<std::string> host = m_drives.hostPath(line);
                    if (host && isExistingFolder(*host)) {
                        using Verb = CommandRequest::Verb;
                        m_commands.run(
                            { useExplorer ? Verb::Explore : Verb::Folder, line }, ShowMode::Normal);
                        m_settings.UpdateRecentFolders(text, line);
                        return 2;
                    }
                    // Asked both when the line has no host path and when its folder is gone.
                    // Ignore moves on to the next line; leaving here does not update the recent
                    // folders.
                    if (m_boxes.show(BoxKind::Plain, OpenFolderLookup::invalidFolderText(line),
                            BoxButtons::CancelIgnore)
                        != BoxAnswer::Ignore)
                        return 3;
                }
                return std::nullopt;
            };
            auto reopen = [&] {
                pos = 0;
                return open(list);
            };
            // Skipped only in the first pass without a cursor, where the list was just opened and
            // pos is 0. With a start above 0 the pass continues from where the second half of the
            // previous one ended, so each pass opens the list once.
            if (start == 0 && !(fresh && pos == 0) && !reopen())
                return datProblem();
            fresh = false;
            if (auto result = examine(SIZE_MAX))
                return *result;
            if (start == 0)
                continue;
            // A list replaced during a dialog shows up only here or at the next pass, as the lines
            // in memory stay as they were. start remains a line number of the first list: if the
            // new one is shorter, the half before start covers all of it.
            if (!reopen())
                return datProblem();
            if (auto result = examine(start))
                return *result;
        }
        m_boxes.show(BoxKind::Information, "No Such Thing As " + text + ".", BoxButtons::Ok);
        return 2;
    }

private:
    // Pass 1 wants the whole last name, pass 2 a part of it, pass 3 a part of the line. A root
    // such as "C:\" has no name after its backslash, so only pass 3 can match it; the same holds
    // for a text with a backslash in it.
    static bool matches(int pass, const std::string& line, const std::string& text)
    {
        if (pass == 3)
            return containsFold(line, text);
        size_t slash = line.rfind('\\');
        if (slash == std::string::npos || slash + 1 == line.size())
            return false;
        std::string name = line.substr(slash + 1);
        return pass == 1 ? equalsFold(name, text) : containsFold(name, text);
    }

    int datProblem()
    {
        m_boxes.show(BoxKind::Information, "DAT file access problem ! ", BoxButtons::Ok);
        return 2;
    }

    // On failure the old lines stay in place, as they are cleared only after a successful read.
    // The lines are copied because the views point into bytes, which ends with this call.
    bool open(std::vector<std::string>& list) const
    {
        std::string bytes;
        if (!readWholeFile(m_listPath, bytes))
            return false;
        list.clear();
        LineReader reader(bytes);
        std::string_view line;
        while (reader.next(line, OpenFolderLookup::LineLimit))
            list.emplace_back(line);
        return true;
    }

    MessageBoxService& m_boxes;
    CommandLineService& m_commands;
    const DriveMap& m_drives;
    std::string m_listPath;
    SettingsFile m_settings;
};

// Reference is the class above; the others are OpenFolderLookup with skipping on, with skipping
// off, and with skipping on plus an index.
enum class Impl { Reference, Skipping, Reading, Indexed };

std::string transcript(const Scenario& scenario, Impl impl)
{
    test::FixtureTree dir;
    DriveMap drives;
    drives.set('C', dir.mkdirp("c"));
    drives.set('D', dir.mkdirp("d"));
    dir.mkdirp("windir");
    // Starting with the missing lines makes insert fail for them, so they are not created. One of
    // them still exists if a listed folder below it is created, since create_directories makes the
    // parents too.
    std::set<std::string> made(scenario.missing.begin(), scenario.missing.end());
    for (const auto& lines : { scenario.list, scenario.replacement }) {
        for (const std::string& line : lines) {
            // Dereferenced unchecked: each line must be on C or D, the drives set above.
            if (made.insert(line).second)
                std::filesystem::create_directories(*drives.hostPath(line));
        }
    }
    dir.touch("windir/tolmwin.dat", test::crlfText(scenario.list, scenario.lastLineEnd));
    SettingsFile settings(dir.path("windir/tolmwin.ini"));
    SettingsFile::Lines lines = SettingsFile::freshLines();
    if (scenario.cursor)
        lines[2] = *scenario.cursor;
    else
        lines[1] = "[nocursor]";
    settings.writeLines(lines);

    if (impl == Impl::Indexed)
        ListIndexBuilder::buildFor(dir.path("windir/tolmwin.dat"));
    ScenarioBox boxes(scenario, dir, impl == Impl::Indexed);
    RecordingCommandLine commands;
    std::ostringstream out;
    for (const auto& [text, explorer] : scenario.lookups) {
        int result;
        if (impl == Impl::Reference) {
            result
                = ReferenceLookup(boxes, commands, drives, dir.path("windir/tolmwin.dat"), settings)
                      .run(text, explorer);
        } else {
            OpenFolderLookup lookup(
                boxes, commands, drives, dir.path("windir/tolmwin.dat"), settings);
            lookup.setSkipReadsThatCannotMatch(impl != Impl::Reading);
            result = static_cast<int>(lookup.run(text, explorer));
        }
        out << "lookup " << text << " -> " << result << "\n";
    }
    // Boxes and command lines are listed apart, so the order within each is compared, but not how
    // they interleave.
    for (const RecordingMessageBox::Box& box : boxes.boxes())
        out << "box " << int(box.kind) << int(box.buttons) << " " << box.text << "\n";
    for (const std::string& line : commands.commandLines())
        out << "run " << line << "\n";
    out << test::fileContent(dir.path("windir/tolmwin.ini"));
    return out.str();
}

// Each draw advances the one generator, so adding, removing or reordering draws changes all
// scenarios after it.
Scenario randomScenario(std::mt19937& random)
{
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const std::vector<std::string> names
        = { "a", "A", "ab", "Ab", "b", "temp", "TEMP", "x y", "\xE9" };
    auto randomList = [&] {
        std::vector<std::string> list;
        size_t count = random() % 14;
        for (size_t i = 0; i < count; ++i) {
            std::string line = chance(50) ? "C:\\" : "D:\\";
            if (!chance(15)) {
                int depth = 1 + int(random() % 3);
                for (int d = 0; d < depth; ++d)
                    line += (d ? "\\" : "") + pick(names);
            }
            // 3 + 250 + 1 + 255 + 3 makes 512 bytes up to the end of "ab". No name exceeds the 255
            // bytes that Linux file systems commonly allow, so the folders can be created.
            if (chance(3)) // cut at the limit right after the name "ab"
                line = std::string(line.substr(0, 3)) + std::string(250, 'p') + "\\"
                    + std::string(255, 'q') + "\\ab" + pick({ "cd", "\\ab", "" });
            else if (chance(3))
                line += "\\" + std::string(120, 'l') + "\\" + std::string(120, 'm') + "\\"
                    + std::string(120, 'n') + "\\" + std::string(200, 'o') + "ab";
            list.push_back(line);
        }
        return list;
    };
    Scenario s;
    s.list = randomList();
    s.lastLineEnd = !chance(20);
    for (const std::string& line : s.list) {
        // Roots are left out, as transcript always creates them.
        if (line.size() > 3 && chance(30))
            s.missing.push_back(line);
    }
    // "c:\A" differs in case from the list's lines, so it is found only by a comparison that folds
    // case.
    if (chance(80))
        s.cursor = !s.list.empty() && chance(70) ? pick(s.list) : pick({ "", "C:\\gone", "c:\\A" });
    // "c:" and "a\b" can match only in pass 3, "zz" occurs in no name, and "\xC9" must not match
    // the name "\xE9", as only A to Z fold.
    const std::vector<std::string> texts
        = { "a", "ab", "AB", "temp", "b", "x", "c:", "a\\b", "\xC9", "zz", "l" };
    size_t lookups = 1 + random() % 3;
    for (size_t i = 0; i < lookups; ++i)
        s.lookups.push_back({ pick(texts), chance(50) });
    for (int i = 0; i < 12; ++i)
        s.answers.push_back(chance(75) ? BoxAnswer::Ignore : BoxAnswer::Cancel);
    // The event is lost when fewer dialogs come up than its number needs.
    if (chance(60))
        s.events[random() % 3] = chance(25) ? 1 : 2;
    // A replacement like the list, shuffled and grown, so that matches move between halves.
    s.replacement = s.list;
    for (const std::string& line : randomList())
        s.replacement.push_back(line);
    std::shuffle(s.replacement.begin(), s.replacement.end(), random);
    return s;
}

} // namespace

TEST(OpenFolderLookupReference, AgreesWithThePlainReadingOfTheRules)
{
    std::mt19937 random(20261222);
    for (int round = 0; round < 400; ++round) {
        Scenario scenario = randomScenario(random);
        std::string expected = transcript(scenario, Impl::Reference);
        ASSERT_EQ(transcript(scenario, Impl::Skipping), expected) << "round " << round;
        ASSERT_EQ(transcript(scenario, Impl::Reading), expected) << "round " << round;
        ASSERT_EQ(transcript(scenario, Impl::Indexed), expected) << "round " << round;
    }
}

// Lists of several read buffers, so that the halves, the cursor line and the first matches of
// the passes fall in different runs of lines: texts in many names, gone folders that bring the
// dialog, and a list replaced while a dialog is up.
TEST(OpenFolderLookupReference, AgreesOnListsLongerThanOneRead)
{
    std::mt19937 random(15);
    const std::vector<std::string> names = { "Documents", "xaby", "Cab", "temp", "src", "AB",
        "build", "Music", "ab", "lab notes", "gone", "Photos" };
    auto randomList = [&](size_t count) {
        std::vector<std::string> list;
        for (size_t i = 0; i < count; ++i) {
            std::string line = random() % 2 ? "C:\\" : "D:\\";
            line += names[random() % names.size()] + std::to_string(random() % 3);
            if (random() % 4)
                line += "\\" + names[random() % names.size()];
            // These 510 bytes follow at least 6, so such a line is always over 512, is always
            // listed as missing below, and loses its final "\ab" to the cut.
            if (random() % 50 == 0)
                line += "\\" + std::string(250, 'p') + "\\" + std::string(255, 'q') + "\\ab";
            list.push_back(line);
        }
        return list;
    };
    // "b n" lies inside "lab notes" and so first matches in pass 2; the texts with a backslash
    // span two names and need pass 3.
    const std::vector<std::string> texts
        = { "ab", "AB", "temp", "gone", "zz", "c:\\ab", "b n", "Music1\\Cab", "photos2\\xaby" };
    for (int round = 0; round < 8; ++round) {
        Scenario s;
        s.list = randomList(15000 + random() % 10000);
        for (const std::string& line : s.list) {
            if (line.find("gone") != std::string::npos || line.size() > 512)
                s.missing.push_back(line);
        }
        if (round % 4)
            s.cursor = s.list[random() % s.list.size()];
        for (int i = 0; i < 3; ++i)
            s.lookups.push_back({ texts[random() % texts.size()], false });
        for (int i = 0; i < 30; ++i)
            s.answers.push_back(random() % 10 ? BoxAnswer::Ignore : BoxAnswer::Cancel);
        // Rounds 1, 4 and 7 replace the list; round 4 also has no cursor.
        if (round % 3 == 1) {
            s.events[random() % 4] = 2;
            s.replacement = randomList(20000);
        }
        std::string expected = transcript(s, Impl::Reference);
        ASSERT_EQ(transcript(s, Impl::Skipping), expected) << "round " << round;
        ASSERT_EQ(transcript(s, Impl::Reading), expected) << "round " << round;
        ASSERT_EQ(transcript(s, Impl::Indexed), expected) << "round " << round;
    }
}
