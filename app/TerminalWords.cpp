/*
 * Runs one parsed terminal command and turns its outcome into an exit status. The public entry
 * makes the output object and hands it with the command to a single dispatcher, which answers the
 * simple words inside its switch. The words that work on the directory list leave the switch and
 * share the set-up below it, each returning as soon as it has what it needs. Exceptions derived
 * from std::exception that escape the dispatcher become a message and the Trouble status.
 */
#include "TerminalWords.h"

#include "DriveMap.h"
#include "DriveScanner.h"
#include "FileSystem.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListIndexBuilder.h"
#include "MissRescan.h"
#include "MountTable.h"
#include "ProcessOpener.h"
#include "ShellInit.h"
#include "ShellPath.h"
#include "StderrMessageBox.h"
#include "StoredDriveMap.h"
#include "TerminalCommand.h"
#include "TerminalDrives.h"
#include "TerminalFind.h"
#include "TerminalLookup.h"
#include "TerminalOutput.h"
#include "TerminationSignals.h"
#include "WatchCommand.h"
#include "WindowsDirectory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tolm {

namespace {

// The program as the shell code should run it: this very binary, wherever it lies.
std::string thisProgram()
{
    std::string self = executablePath();
    // With no path to give, the bare name leaves the shell to find the program through its PATH.
    return self.empty() ? std::string("tolmwin") : self;
}

// An unset variable and an empty one both come back as an empty string; a null from getenv must
// not reach the std::string constructor.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

int runWord(const TerminalCommand& command, TerminalOutput& output)
{
    using Word = TerminalCommand::Word;
    switch (command.word) {
    case Word::Help:
        // Written straight to stdout, the stream the output object uses by default, so finish()
        // flushes this text too and a failed write gives 2 instead of 0.
        std::fputs(TerminalCommand::usage().c_str(), stdout);
        return output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
    case Word::Version:
        std::fputs("tolmwin " TOLMWIN_VERSION "\n", stdout);
        return output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
    case Word::Usage:
        output.message("tolmwin: " + command.problem);
        output.message("Try 'tolmwin --help'.");
        return TerminalOutput::Trouble;
    case Word::Init:
        std::fputs(
            ShellInit::code(command.shell, command.functionName, thisProgram()).c_str(), stdout);
        return output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
    case Word::Drives: {
        const std::string directory = windowsDirectory();
        const DriveMap drives = DriveMap::forList(directory);
        // The report is a temporary that lives until fputs returns, so its c_str() stays valid. A
        // list file with any status other than Missing counts as present here.
        std::fputs(
            TerminalDrives::report(drives, StoredDriveMap::read(directory), MountTable::read(),
                ListFile::openForReading(listFileIn(directory)).status()
                    != ListFile::Status::Missing)
                .c_str(),
            stdout);
        return output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
    }
    case Word::Watch:
        return runWatchCommand(command.watchLimit, output);
    case Word::Open:
    case Word::Cd:
    case Word::Query:
    case Word::Find:
    case Word::Index:
        break;
    }
    const std::string directory = windowsDirectory();
    // Handled before the drive map is made, since building the index takes only the list file's
    // path.
    if (command.word == Word::Index) {
        if (!ListIndexBuilder::buildFor(listFileIn(directory))) {
            output.notScanned();
            return TerminalOutput::Trouble;
        }
        return TerminalOutput::Done;
    }
    const DriveMap drives = DriveMap::forList(directory);
    if (command.word == Word::Find) {
        if (command.unsorted)
            output.flushEachResult();
        return TerminalFind(drives, output, listFileIn(directory))
            .run(command.text, !command.unsorted);
    }
    const ShellPath shellPath(variable("HOME"), variable("PWD"), variable("OLDPWD"));
    // This lambda refers to drives and the one given to setLookAgain to directory. Both locals are
    // declared before the lookup, so they outlive it; keep that order.
    const ProcessOpener opener([&drives](std::string_view line) { return drives.hostPath(line); },
        variable("TOLMWIN_OPENER"));
    TerminalLookup lookup(drives, output, directory, shellPath, opener);
    // A folder made since the last scan is found when a rescan is quick.
    lookup.setLookAgain([&directory] {
        // Asked first, so that no scanner is set up and no signal handling changed when no rescan
        // is due.
        if (!MissRescan::due(directory, std::chrono::system_clock::now()))
            return false;
        StderrMessageBox boxes;
        TerminationSignals signals; // Ctrl-C ends the rescan cleanly, with the list as it was
        try {
            DriveScanner scanner(DriveMap::fromEnvironment(), directory, boxes);
            return MissRescan::rescan(scanner);
        } catch (const JobKilled&) {
            // A killed rescan counts as no rescan, so the exception does not travel out through
            // the lookup.
            return false;
        }
    });
    // count wins over all: with both set, the text is counted. queryAll() takes no text, so any
    // given with all is ignored.
    if (command.word == Word::Query)
        return command.count ? lookup.count(command.text)
            : command.all    ? lookup.queryAll()
                             : lookup.query(command.text);
    // A picked entry is settled here, so neither cd nor explore has a say in it.
    if (!command.picked.empty())
        return lookup.picked(command.picked, command.text);
    using Action = TerminalLookup::Action;
    // Cd is tested first, so explore matters only for Open: cd with explore set still gives
    // Action::Cd.
    Action action = command.word == Word::Cd ? Action::Cd
        : command.explore                    ? Action::Explore
                                             : Action::Open;
    return lookup.next(command.text, action);
}

} // namespace

int TerminalWords::run(const TerminalCommand& command)
{
    // Declared outside the try block so that the handler can still use it.
    TerminalOutput output(command.nulTerminated);
    try {
        return runWord(command, output);
    } catch (const std::exception& error) {
        // Flushes the results printed so far ahead of the error message. Its return value can be
        // dropped, as the status is Trouble either way.
        output.finish();
        output.message(std::string("tolmwin: error: ") + error.what());
        return TerminalOutput::Trouble;
    }
}

} // namespace tolm
