/*
 * Turns the program's arguments into a StartRequest and runs the scan it names. parse() reports a
 * bad command line through the request's problem text instead of throwing, and run() does not look
 * at that text. run() lends the scanner a progress callback and a busy message, hands the drives
 * to DriveLoop, and resets both however it ends. exitStatus() maps the result to a number for the
 * process.
 */
#include "CommandLineScan.h"

#include "ApplicationTitle.h"
#include "DriveLoop.h"
#include "DriveScanner.h"
#include "ScanJob.h"
#include "TextCompare.h"

namespace tolm {

StartRequest CommandLineScan::parse(const std::vector<std::string>& args)
{
    StartRequest request;
    if (args.empty())
        return request;
    const std::string option = ExcludeOption;
    // Index of the first argument still to be checked: 1 after the word, 2 once scanexcept's
    // letters are taken.
    std::size_t options = 1;
    if (equalsFold(args[0], "scanall")) {
        request.word = StartRequest::Word::ScanAll;
    } else if (equalsFold(args[0], "scanexcept")) {
        request.word = StartRequest::Word::ScanExcept;
        // A second argument starting with - is an option, so "scanexcept --exclude tmp" excludes
        // no letters.
        if (args.size() > 1 && !args[1].starts_with("-")) {
            request.excludedLetters = toUpperAZ(args[1]);
            options = 2;
        }
    } else if (equalsFold(args[0], "tray")) {
        request.word = StartRequest::Word::Tray;
    }
    if (!request.isScan())
        return request;
    // A misspelt option or a stray word would otherwise scan everything as if it were not there.
    for (std::size_t i = options; i < args.size() && request.problem.empty(); ++i) {
        if (args[i] == option) {
            // The pattern is taken whatever it looks like, even with a leading -; ++i keeps the
            // loop from judging it again.
            if (i + 1 < args.size())
                request.extraExclusions.push_back(args[++i]);
            else
                request.problem = option + " needs a pattern";
        } else if (args[i].starts_with(option + "=")) {
            // Only the first = separates: "--exclude=a=b" gives the pattern a=b.
            request.extraExclusions.push_back(args[i].substr(option.size() + 1));
        } else if (args[i].starts_with("-")) {
            request.problem = "unknown option " + args[i] + " for " + toLowerAZ(args[0]);
        } else {
            request.problem = toLowerAZ(args[0]) + " takes no word \"" + args[i] + "\"";
        }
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

std::string CommandLineScan::busyText(const std::string& tempPath)
{
    return "Another scan is writing the directory list (" + tempPath
        + "); nothing was changed. Try again when it has ended.";
}

int CommandLineScan::exitStatus(Result result)
{
    switch (result) {
    case Result::Installed:
        return 0;
    case Result::InstalledWithUnreadable:
        return ExitUnreadable;
    case Result::Busy:
        return ExitBusy;
    case Result::NothingScanned:
        break;
    }
    return ExitFailed;
}

CommandLineScan::Result CommandLineScan::run(const StartRequest& request)
{
    if (!request.isScan())
        return Result::NothingScanned;
    const bool except = request.word == StartRequest::Word::ScanExcept;
    m_title.setTitle(ApplicationTitleText);
    if (except)
        m_title.setTitle("Tolm Scanning...");

    // A million folders pass by: only every 256th reaches the terminal's own throttle.
    DriveScanner::StatusCallback previous = m_scanner.statusCallback();
    unsigned count = 0;
    m_scanner.setStatusCallback([this, &count](const std::string& folder) {
        if ((++count & 255) == 0)
            m_title.showProgress(folder);
    });
    m_scanner.setBusyMessage(busyText(m_scanner.tempPath()));
    // Declared after count and previous, so it is destroyed before them: the callback that refers
    // to count is gone before count is, also when a scan throws.
    struct Restore {
        DriveScanner& scanner;
        DriveScanner::StatusCallback& previous;
        ~Restore()
        {
            scanner.setStatusCallback(std::move(previous));
            scanner.setBusyMessage(DriveScanner::BusyMessage);
        }
    } restore { m_scanner, previous };

    // Must come before the drives: the scanner reads its exclusion rules once, at the first drive
    // that is ready.
    m_scanner.setExtraExclusions(request.extraExclusions, ExcludeOption);
    DriveLoop::Policy policy;
    policy.announce = [this](char letter) { m_title.setTitle(ScanJob::scanningToolTip(letter)); };
    const ScanRequest scan { except ? DriveScanner::ScanModeAllExcept : DriveScanner::ScanModeAll,
        request.excludedLetters };
    // Busy ends the run: another scan is writing the list, and going on would only say so for
    // every drive.
    const DriveLoop::Outcome outcome = DriveLoop::run(scan, m_scanner, policy);
    if (outcome == DriveLoop::Outcome::Busy)
        return Result::Busy;
    // Reached even when no drive was ready, but not after a busy end. If storing throws, a list
    // just installed stays in place.
    if (except && m_saveLastScan)
        m_saveLastScan(request.excludedLetters);
    if (outcome != DriveLoop::Outcome::Replaced)
        return Result::NothingScanned;
    return m_scanner.unreadableFolders() ? Result::InstalledWithUnreadable : Result::Installed;
}

} // namespace tolm
