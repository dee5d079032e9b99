/*
 * Turns the command line into a request and runs its scan on the calling thread, one drive after
 * another. While the drives are walked, the scanner's status callback is borrowed to show progress
 * in the title. The list is replaced once, after the last drive, so an exception from a drive
 * leaves before the replacement and before the letters are saved.
 */
#include "CommandLineScan.h"

#include "ApplicationTitle.h"
#include "DriveScanner.h"
#include "IoError.h"
#include "ScanJob.h"
#include "TextCompare.h"

namespace tolm {

StartRequest CommandLineScan::parse(const std::vector<std::string>& args)
{
    StartRequest request;
    if (args.empty())
        return request;
    if (equalsFold(args[0], "scanall")) {
        request.word = StartRequest::Word::ScanAll;
    } else if (equalsFold(args[0], "scanexcept")) {
        request.word = StartRequest::Word::ScanExcept;
        // Without a second argument the letters stay empty, and run() then hands an empty text to
        // the save callback.
        if (args.size() > 1)
            request.excludedLetters = toUpperAZ(args[1]);
    } else if (equalsFold(args[0], "tray")) {
        request.word = StartRequest::Word::Tray;
    }
    return request;
}

CommandLineScan::CommandLineScan(DriveScanner& scanner, ApplicationTitle& title)
    : m_scanner(scanner)
    , m_title(title)
{ }

void CommandLineScan::setSaveLastScan(std::function<void(const std::string&)> save)
{
    m_saveLastScan = std::move(save);
}

void CommandLineScan::run(const StartRequest& request)
{
    if (!request.isScan())
        return;
    const bool except = request.word == StartRequest::Word::ScanExcept;
    m_title.setTitle(ApplicationTitleText);
    if (except)
        m_title.setTitle("Tolm Scanning...");

    // A million folders pass by: only every 256th reaches the terminal's own throttle.
    DriveScanner::StatusCallback previous = m_scanner.statusCallback();
    unsigned count = 0;
    m_scanner.setStatusCallback([this, &count](const std::string& folder) {
        // The count runs on across drives: folders 256, 512 and so on are shown, the ones between
        // are not.
        if ((++count & 255) == 0)
            m_title.showProgress(folder);
    });
    // The installed callback refers to the local count, so it must be gone before run() returns.
    // The destructor puts the previous one back on an exception too.
    struct Restore {
        DriveScanner& scanner;
        DriveScanner::StatusCallback& previous;
        ~Restore() { scanner.setStatusCallback(std::move(previous)); }
    } restore { m_scanner, previous };

    m_scanner.beginRun();
    bool first = true;
    for (std::uint8_t drive = 3; drive <= 26; ++drive) {
        const char letter = DriveScanner::letterOf(drive);
        m_title.setTitle(ScanJob::scanningToolTip(letter));
        if (except && ScanJob::excludes(request.excludedLetters, letter))
            continue;
        m_scanner.ButtonXClick(drive, first); // Busy goes on with the next drive
    }
    try {
        m_scanner.FixTempFileSwap();
    } catch (const IoError&) {
        // The old list stays whole and the new one waits in the temporary list.
    }
    // Reached after a failed replacement as well, since its IoError was swallowed above.
    if (except && m_saveLastScan)
        m_saveLastScan(request.excludedLetters);
}

} // namespace tolm
