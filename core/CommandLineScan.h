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

    bool isScan() const { return word == Word::ScanAll || word == Word::ScanExcept; }
};

// The scan that "scanall" and "scanexcept LETTERS" run on the main thread before any window
// exists: drives C to Z (less the excluded ones) into the temporary list, then the replacement.
class CommandLineScan {
public:
    // args are the arguments after the program name. Words compare with A to Z folded only.
    static StartRequest parse(const std::vector<std::string>& args);

    // Neither is owned; both must outlive the scan.
    CommandLineScan(DriveScanner& scanner, ApplicationTitle& title);

    // Called after a "scanexcept" scan with the excluded letters, to store them as the
    // last-scan letters; its IoError ends run() like any other.
    void setSaveLastScan(std::function<void(const std::string&)> save);

    // Runs a scan request. A busy list file does not stop the scan; a failed replacement is
    // not reported; an IoError (a full disk) ends the scan at that point and propagates.
    void run(const StartRequest& request);

    static constexpr const char* ApplicationTitleText = "Tolm for Windows 95";

private:
    DriveScanner& m_scanner;
    ApplicationTitle& m_title;
    std::function<void(const std::string&)> m_saveLastScan;
};

} // namespace tolm
