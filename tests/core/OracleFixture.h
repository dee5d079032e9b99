#pragma once

#include "DriveScanner.h"
#include "ExclusionRules.h"
#include "FixtureTree.h"
#include "RandomChanges.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tolm::test {

// A drive C in a temporary tree, with the rules of RandomChanges in two directories of the
// program's files: one whose list is kept up to date, and one for a full scan of the same drive,
// the oracle.
class OracleFixture : public ::testing::Test {
protected:
    explicit OracleFixture(const char* kept)
        : m_kept(kept)
    {
        drive = tree.mkdirp("drive");
        for (const char* dir : { kept, "scanned" }) {
            tree.mkdirp(dir);
            std::vector<std::string> lines = RandomChanges::exclusionLines();
            lines.push_back(tree.path("drive/skipped"));
            ExclusionRules::write(tree.path(dir), lines);
        }
    }

    DriveScanner scanner(const char* dir, unsigned threads = 0)
    {
        DriveScanner s(DriveMap::fromSpecification("C=" + drive), tree.path(dir), boxes);
        if (threads)
            s.setWalkThreads(threads);
        return s;
    }

    // A full scan of drive C into dir; returns the list it installed.
    std::string scan(const char* dir)
    {
        DriveScanner s = scanner(dir);
        s.beginRun();
        bool first = true;
        s.ButtonXClick(DriveNumber::C(), first);
        s.FixTempFileSwap();
        return fileContent(s.listPath());
    }

    std::string oracle() { return scan("scanned"); }
    std::string keptList() { return fileContent(tree.path(m_kept + "/tolmwin.dat")); }

    // A seed for each round, new for each run; the changes' log names it.
    static unsigned seedOf(unsigned round)
    {
        static const unsigned base
            = unsigned(std::chrono::system_clock::now().time_since_epoch().count());
        return base + round;
    }

    FixtureTree tree;
    std::string drive;
    RecordingMessageBox boxes;

private:
    std::string m_kept;
};

} // namespace tolm::test
