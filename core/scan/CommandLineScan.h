#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolm {

class ApplicationTitle;
class DriveScanner;

// What the first command-line argument asks for; any other argument is ignored.
struct StartRequest {
    enum class Word { None, ScanAll, ScanExcept, Tray };
    Word word = Word::None;
    std::string excludedLetters; // "scanexcept": the second argument, upper case
    // The scan words' "--exclude PATTERN" (or "--exclude=PATTERN"), in order: lines in the form
    // of the exclusion file, for this run only.
    std::vector<std::string> extraExclusions;
    // A scan word's bad command line (an unknown option, --exclude without a pattern, a stray
    // word): what is wrong, in words; empty when nothing is.
    std::string problem;

    bool isScan() const { return word == Word::ScanAll || word == Word::ScanExcept; }
};

// The scan that "scanall" and "scanexcept LETTERS" run on the main thread before any window
// exists: drives C to Z (less the excluded ones) into the temporary list, then the replacement.
class CommandLineScan {
public:
    // args are the arguments after the program name. Words compare with A to Z folded only.
    // After a scan word, "--exclude PATTERN" may come any number of times; anything else after
    // it (or after scanexcept's letters) is a problem. After any other word, further arguments
    // are ignored.
    static StartRequest parse(const std::vector<std::string>& args);

    // Neither is owned; both must outlive the scan.
    CommandLineScan(DriveScanner& scanner, ApplicationTitle& title);

    // Called after a "scanexcept" scan with the excluded letters, to store them as the
    // last-scan letters; its IoError ends run() like any other.
    void setSaveLastScan(std::function<void(const std::string&)> save);

    enum class Result {
        Installed, // the new list is in place (and the letters stored for "scanexcept")
        InstalledWithUnreadable, // so, but some folders could not be read and are left out
        Busy, // another scan holds the temporary list: nothing was written
        NothingScanned, // no drive could be scanned: the list was left as it was
    };

    // Runs a scan request. Throws IoError when the temporary list cannot be created or written
    // (it is then removed) or the replacement fails (ListBusy while an append holds the list),
    // or when the letters cannot be stored; JobKilled when a termination signal came. The list
    // is replaced only by a run that ends Installed.
    Result run(const StartRequest& request);

    // The exit status of a command-line scan: 0 only when the list was installed.
    static int exitStatus(Result result);
    static constexpr int ExitFailed = 1;
    static constexpr int ExitUsage = 2; // a bad command line, as for the terminal words
    static constexpr int ExitUnreadable = 3; // installed, some folders could not be read
    static constexpr int ExitBusy = 75; // try again later, as sysexits' EX_TEMPFAIL
    static int exitStatusForSignal(int signal) { return 128 + signal; }

    static constexpr const char* ExcludeOption = "--exclude";
    static constexpr const char* ApplicationTitleText = "Tolm for Windows 95";
    static constexpr const char* NothingScannedText
        = "No drive could be scanned; the directory list was left as it was.";
    static std::string busyText(const std::string& tempPath);

private:
    DriveScanner& m_scanner;
    ApplicationTitle& m_title;
    std::function<void(const std::string&)> m_saveLastScan;
};

} // namespace tolm
