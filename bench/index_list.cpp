// Writes a seeded directory list of LINES lines, as a scan writes them (drive blocks, depth
// first, CR LF), with lines about as long as a data disk's (some 150 bytes), and the same
// paths with / for plocate-build, one a line. Planted in it, for bench/index.sh: "qzx" in 40
// folder names (no other name holds a q, z or x), "Kilimanjaro" in 40, and a top folder
// "Common" whose subtree is a quarter of the lines; "Jvwqzt" is nowhere.
//   bench_index_list LINES LIST PATHS
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const Words[] = { "Documents", "src", "Projects", "node_modules", "lib", "Music",
    "Photos", "build", "include", "share", "Videos", "cache", "Downloads", "backup", "archive",
    "data", "images", "reports", "assets", "modules", "packages", "vendor", "tests", "output",
    "thumbnails", "Recordings", "Pictures", "drafts", "releases", "samples", "fonts", "icons",
    "library", "plugins", "scripts", "templates", "Holiday", "Invoices", "Clients", "Season" };
// No q, x or z: the planted texts stay rare.
const char Letters[] = "abcdefghijklmnoprstuvwy";

class Writer {
public:
    Writer(long lines, std::FILE* list, std::FILE* paths)
        : m_left(lines)
        , m_list(list)
        , m_paths(paths)
        , m_random(20270103)
    { }

    void run()
    {
        m_line = "C:";
        put("C:\\");
        // A quarter of the lines under Common, the rest under other top folders.
        const long common = m_left / 4;
        m_budget = common;
        folder("Common", 0);
        while (m_left > 0) {
            m_budget = std::min<long>(m_left, 400000);
            folder(name(), 0);
        }
    }

private:
    std::string name()
    {
        std::string n = Words[m_random() % std::size(Words)];
        switch (m_random() % 4) {
        case 0:
            n += "_" + std::to_string(m_random() % 1000);
            break;
        case 1:
            n += "-";
            for (int i = 0; i < 6; ++i)
                n += Letters[m_random() % (sizeof Letters - 1)];
            break;
        case 2:
            n += " " + std::to_string(2000 + m_random() % 27);
            break;
        default:
            break;
        }
        if (m_random() % 125000 == 0 && m_planted[0] < 40) {
            n.insert(n.size() / 2, "qzx");
            ++m_planted[0];
        } else if (m_random() % 125000 == 0 && m_planted[1] < 40) {
            n += "Kilimanjaro";
            ++m_planted[1];
        }
        return n;
    }

    void put(const std::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), m_list);
        std::fputs("\r\n", m_list);
        std::string path = "/" + line.substr(3);
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        if (path.size() > 1)
            std::fprintf(m_paths, "%s\n", path.c_str());
        --m_left;
        --m_budget;
    }

    // Depth first, as deep as the lines' length wants.
    void folder(const std::string& folderName, int depth)
    {
        if (m_left <= 0 || m_budget <= 0)
            return;
        const size_t size = m_line.size();
        m_line += "\\" + folderName;
        put(m_line);
        const bool deep = m_line.size() < 110 + m_random() % 60 && depth < 18;
        const int children = deep ? int(2 + m_random() % 6) : 0;
        for (int c = 0; c < children && m_left > 0 && m_budget > 0; ++c)
            folder(name(), depth + 1);
        m_line.resize(size);
    }

    long m_left;
    long m_budget = 0;
    std::FILE* m_list;
    std::FILE* m_paths;
    std::mt19937_64 m_random;
    std::string m_line;
    int m_planted[2] = { 0, 0 };
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_index_list LINES LIST PATHS\n");
        return 2;
    }
    std::FILE* list = std::fopen(argv[2], "wb");
    std::FILE* paths = std::fopen(argv[3], "wb");
    if (!list || !paths)
        return 1;
    Writer(std::atol(argv[1]), list, paths).run();
    return std::fclose(list) == 0 && std::fclose(paths) == 0 ? 0 : 1;
}
