// Lines found in a revised list through the index of a list that it was revised from: every
// line where it is, wherever the revisions put it, and only there.

#include "ListLineage.h"

#include "FixtureTree.h"
#include "ListIndexBuilder.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <unistd.h>

using namespace tolm;

namespace {

class ListLineageTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    std::string m_list = m_dir.path("tolmwin.dat");
    std::string m_index = m_dir.path("tolmwin.idx");
    std::mt19937 m_random { 35 };

    struct Version {
        std::string bytes;
        ListIndex::ListStamp stamp;
    };

    // Puts bytes at the list's name as a new file, as a revision does; returns its stamp.
    ListIndex::ListStamp install(const std::string& bytes)
    {
        const std::string next = m_list + ".next";
        std::ofstream(next, std::ios::binary) << bytes;
        std::filesystem::rename(next, m_list);
        UniqueFd fd(::open(m_list.c_str(), O_RDONLY | O_CLOEXEC));
        return ListIndex::stampOf(fd.get());
    }

    void indexFor(const Version& version)
    {
        ListIndexBuilder builder;
        builder.add(version.bytes);
        builder.write(m_index, version.stamp);
    }

    std::string freshLine(int n)
    {
        return "C:\\new\\Made " + std::to_string(n) + "\\" + std::to_string(m_random() % 3)
            + "\r\n";
    }

    // A revision of from: lines dropped, lines written anew at the start, between copied runs and
    // at the end, some of them equal to lines that stay; runs as a splice copies them.
    Version revise(const Version& from, std::vector<ListLineage::Run>& runs, int generation)
    {
        std::vector<std::size_t> starts { 0 };
        for (std::size_t at = from.bytes.find('\n'); at != std::string::npos;
             at = from.bytes.find('\n', at + 1))
            starts.push_back(at + 1);
        std::string out = generation % 2 ? freshLine(generation * 100) : "";
        runs.clear();
        for (std::size_t i = 0; i + 1 < starts.size();) {
            const std::size_t take = 1 + m_random() % 40;
            const std::size_t end = std::min(i + take, starts.size() - 1);
            runs.push_back({ out.size(), out.size() + (starts[end] - starts[i]), starts[i] });
            out += from.bytes.substr(starts[i], starts[end] - starts[i]);
            i = end + m_random() % 3; // a line or two dropped now and then
            for (unsigned n = m_random() % 3; n > 0; --n)
                out += n == 2 ? from.bytes.substr(0, starts[1])
                              : freshLine(generation * 100 + int(i));
        }
        return { out, install(out) };
    }

    static std::vector<std::uint64_t> everywhere(const std::string& bytes, const std::string& line)
    {
        std::vector<std::uint64_t> found;
        for (std::size_t at = 0; at <= bytes.size();) {
            if (bytes.compare(at, line.size() + 2, line + "\r\n") == 0)
                found.push_back(at);
            const std::size_t lf = bytes.find('\n', at);
            if (lf == std::string::npos)
                break;
            at = lf + 1;
        }
        return found;
    }

    // Every line of the last version and of the versions before, found where it is and only there.
    static void expectFoundEverywhere(
        const ListLineage& lineage, const std::vector<Version>& versions)
    {
        const std::string& bytes = versions.back().bytes;
        std::set<std::string> lines;
        for (const Version& version : versions) {
            std::size_t at = 0;
            for (std::size_t lf; (lf = version.bytes.find("\r\n", at)) != std::string::npos;
                 at = lf + 2)
                lines.insert(version.bytes.substr(at, lf - at));
        }
        for (const std::string& line : lines)
            ASSERT_EQ(lineage.find(line), everywhere(bytes, line)) << line;
    }

    std::vector<Version> first()
    {
        std::string bytes = "C:\\\r\n";
        const char* names[] = { "Music", "src", "Photos 2019", "node_modules", "Projects" };
        for (int i = 0; i < 400; ++i) {
            bytes += "C:";
            for (unsigned d = 0, depth = 1 + m_random() % 4; d < depth; ++d)
                bytes
                    += std::string("\\") + names[m_random() % 5] + std::to_string(m_random() % 30);
            bytes += "\r\n";
        }
        return { { bytes, install(bytes) } };
    }
};

} // namespace

TEST_F(ListLineageTest, TheIndexOfAnEarlierRevisionFindsEveryLineOfTheLast)
{
    struct Case {
        int revisions;
        int indexedAt; // the version that the index was made from; -1 for none
        bool throughIndex;
    } cases[] = {
        { 0, 0, true },
        { 1, 0, true },
        { 5, 0, true },
        { 5, 3, true },
        { 5, 5, true },
        { 5, -1, false },
        { int(ListLineage::Depth) + 2, 0, false }, // the index's list is forgotten
        { int(ListLineage::Depth) + 2, 4, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revisions << " revisions, index at " << c.indexedAt);
        std::filesystem::remove(m_index);
        ListLineage lineage;
        std::vector<Version> versions = first();
        std::vector<ListLineage::Run> runs;
        for (int r = 0; r <= c.revisions; ++r) {
            if (r == c.indexedAt)
                indexFor(versions.back());
            if (r == c.revisions)
                break;
            lineage.open(versions.back().bytes, versions.back().stamp, m_index);
            Version next = revise(versions.back(), runs, r);
            lineage.revised(next.stamp, runs);
            versions.push_back(next);
        }
        lineage.open(versions.back().bytes, versions.back().stamp, m_index);
        EXPECT_EQ(lineage.indexed(), c.throughIndex);
        expectFoundEverywhere(lineage, versions);
    }
}

TEST_F(ListLineageTest, AListThatTheRevisionsDidNotWriteIsReadWhole)
{
    ListLineage lineage;
    std::vector<Version> versions = first();
    indexFor(versions.back());
    std::vector<ListLineage::Run> runs;
    lineage.open(versions.back().bytes, versions.back().stamp, m_index);
    lineage.revised(revise(versions.back(), runs, 0).stamp, runs);
    // Another writer's list in its place, of the same lines but one.
    std::string other = versions.back().bytes;
    other.insert(other.find("\r\n") + 2, "C:\\theirs\r\n");
    versions.push_back({ other, install(other) });
    lineage.open(versions.back().bytes, versions.back().stamp, m_index);
    EXPECT_FALSE(lineage.indexed());
    expectFoundEverywhere(lineage, versions);
}
