// The file finder against find(1), side by side in one run, on a tree of 200,000 folders and
// 600,000 files built under /tmp (and reused): the job for "*.txt" against
// find ROOT -iname '*.txt' > file, the job for "*.*" against find ROOT > file, and the time until
// the "*.*" find's million results are all shown in the results window, with the longest stall
// of the window's event loop meanwhile; and the job for "*.txt" against fdfind -H --no-ignore
// -g '*.txt' (Debian's fd-find). Prints the ratios. Not run by ./test.
//   bench/find.sh [tree root]
//   bench_find ROOT job MASK [THREADS [RUNS]]   the job alone, for strace, the peak memory
//                                               and scaling (the time of the last run)
#include "DriveMap.h"
#include "DriveScanner.h"
#include "FindJob.h"
#include "FindResultsModel.h"
#include "FindSink.h"
#include "ListFile.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "SystemDirectorySearch.h"
#include "TForm5.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace tolm;
namespace fs = std::filesystem;

namespace {

constexpr int Tops = 20;
constexpr int Middles = 100;
constexpr int Leaves = 100;

// Three files in every leaf folder: 200,000 folders and 600,000 files, a third of them *.txt.
void buildTree(const fs::path& root)
{
    if (fs::exists(root / ".complete"))
        return;
    std::fprintf(stderr, "building %s ...\n", root.c_str());
    fs::remove_all(root);
    for (int t = 0; t < Tops; ++t) {
        for (int m = 0; m < Middles; ++m) {
            fs::path middle = root / ("top-" + std::to_string(t)) / ("middle-" + std::to_string(m));
            fs::create_directories(middle);
            for (int l = 0; l < Leaves; ++l) {
                fs::path leaf = middle / ("Leaf-" + std::to_string(l));
                fs::create_directory(leaf);
                for (const char* name : { "readme.txt", "data.bin", "Photo.JPG" })
                    std::ofstream(leaf / name);
            }
        }
    }
    std::ofstream(root / ".complete");
}

double seconds(const std::function<void()>& run)
{
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void shell(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Keeps the entries as the window's queue does, and nothing else.
class CollectingSink : public FindSink {
public:
    void jobStarted() override { }
    void showResultsWindow() override { }
    void setMatchCount(std::uint64_t count) override { m_count = count; }
    void setStatus(std::string_view) override { }
    void stepProgress() override { }
    void resetProgress() override { }
    void addResult(std::string_view entry) override
    {
        if (!keep)
            return;
        m_bytes.append(entry);
        m_ends.push_back(m_bytes.size());
    }
    void focusResults() override { }
    void showMessage(BoxKind, const std::string& text) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }

    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
    }
    std::uint64_t count() const { return m_count; }
    bool keep = true;

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
    std::uint64_t m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = argc > 1 ? argv[1] : "/tmp/tolm-bench-find";
    const fs::path work = root.string() + "-work";
    buildTree(root / "tree");
    fs::create_directories(work);

    DriveMap drives;
    drives.set('C', (root / "tree").string());
    RecordingMessageBox boxes;
    DriveScanner scanner(drives, work.string(), boxes);
    scanner.setScanMode(DriveScanner::ScanModeDriveC);
    // The job alone reuses the list of an earlier run, so that its counts are its own.
    const bool jobAlone = argc > 3 && std::string(argv[2]) == "job";
    if (!jobAlone || !fs::exists(scanner.listPath())) {
        scanner.beginRun();
        bool first = true;
        scanner.ButtonXClick(DriveNumber::C(), first);
        scanner.FixTempFileSwap();
    }
    const std::string listPath = scanner.listPath();
    const std::uint64_t lines = FindJob::countLines(listPath).value_or(0);

    SystemDirectorySearch search;
    CollectingSink sink;
    auto runJob = [&](const char* mask) {
        sink.clear();
        ListFile list;
        FindJob(drives, search, sink).run(listPath, mask, list);
    };
    const std::string tree = (root / "tree").string();
    const std::string out = (work / "find.out").string();

    if (jobAlone) {
        // One job alone, its results only counted: for strace and the peak memory.
        CollectingSink counter;
        counter.keep = false;
        const unsigned threads
            = argc > 4 ? unsigned(std::stoul(argv[4])) : FindJob::defaultSearchThreads();
        double took = 0;
        for (int round = 0; round < (argc > 5 ? std::stoi(argv[5]) : 1); ++round) {
            ListFile list;
            took = seconds([&] {
                FindJob(drives, search, counter, FindJob::DefaultCapacity, threads)
                    .run(listPath, argv[3], list);
            });
        }
        std::printf("%llu folders, %llu entries, %.3f s on %u threads\n",
            static_cast<unsigned long long>(lines),
            static_cast<unsigned long long>(counter.count()), took, threads);
        return 0;
    }

    std::printf("tree: %llu folders listed; %u search threads\n",
        static_cast<unsigned long long>(lines), FindJob::defaultSearchThreads());
    runJob("*.*"); // warm the caches for everyone
    shell("find " + tree + " > " + out);
    shell("fdfind -H --no-ignore -g '*.txt' " + tree + " > " + out);

    // Turn about, so that a busy moment of the machine does not fall on one side only.
    double jobTxt = 1e9, fdTxt = 1e9, findTxt = 1e9, jobAll = 1e9, findAll = 1e9;
    std::uint64_t txtCount = 0, allCount = 0;
    for (int round = 0; round < 5; ++round) {
        jobTxt = std::min(jobTxt, seconds([&] { runJob("*.txt"); }));
        txtCount = sink.count();
        fdTxt = std::min(fdTxt,
            seconds([&] { shell("fdfind -H --no-ignore -g '*.txt' " + tree + " > " + out); }));
        findTxt = std::min(
            findTxt, seconds([&] { shell("find " + tree + " -iname '*.txt' > " + out); }));
    }
    for (int round = 0; round < 3; ++round) {
        jobAll = std::min(jobAll, seconds([&] { runJob("*.*"); }));
        allCount = sink.count();
        findAll = std::min(findAll, seconds([&] { shell("find " + tree + " > " + out); }));
    }

    std::printf("*.txt: job %.3f s (%llu entries), fdfind -H --no-ignore -g %.3f s, ratio %.2f "
                "(aim at most 0.8, stretch 0.5)\n",
        jobTxt, static_cast<unsigned long long>(txtCount), fdTxt, jobTxt / fdTxt);
    std::printf("*.txt: find -iname %.3f s, ratio %.2f\n", findTxt, jobTxt / findTxt);
    std::printf("*.*:   job %.3f s (%llu entries), find %.3f s, ratio %.2f\n", jobAll,
        static_cast<unsigned long long>(allCount), findAll, jobAll / findAll);

    // The whole road into the window: the job on its own thread, the window's queue, the sorted
    // model and the view, until every result is in the list.
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RecordingCommandLine commands;
    TForm5 form(commands, boxes);
    form.show();
    form.setProgressRange(lines);
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    clock.start();
    ticker.start(5);
    std::thread job([&] {
        ListFile list;
        FindJob(drives, search, form.findSink()).run(listPath, "*.*", list);
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    job.join();
    form.flushFindUpdates();
    QApplication::processEvents();
    const double shown = clock.elapsed() / 1000.0;
    std::printf("*.*:   %d results shown in the window after %.3f s (job alone %.3f s); "
                "longest event-loop stall %lld ms\n",
        form.results->rowCount(), shown, jobAll, static_cast<long long>(worstGap));
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the whole run: %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
