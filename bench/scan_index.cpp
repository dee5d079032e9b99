// The scan that "tolmwin scanall" runs, with the list's index or without it, so that the two
// can be timed in turns (bench/index.sh): the same code but for the index step.
//   bench_scan_index index|none
#include "CommandLineScan.h"
#include "DriveMap.h"
#include "DriveScanner.h"
#include "StderrMessageBox.h"
#include "TerminalTitle.h"
#include "WindowsDirectory.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv)
{
    using namespace tolm;
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "index" && mode != "none") {
        std::fprintf(stderr, "usage: bench_scan_index index|none\n");
        return 2;
    }
    try {
        StderrMessageBox boxes;
        DriveScanner scanner(DriveMap::fromEnvironment(), windowsDirectory(), boxes);
        scanner.setWritesIndex(mode == "index");
        TerminalTitle title;
        CommandLineScan scan(scanner, title);
        StartRequest request;
        request.word = StartRequest::Word::ScanAll;
        return CommandLineScan::exitStatus(scan.run(request));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_scan_index: %s\n", e.what());
        return 1;
    }
}
