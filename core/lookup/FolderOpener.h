#pragma once

#include "CommandRequest.h"
#include "SettingsFile.h"

#include <functional>
#include <optional>
#include <string>

namespace tolm {

class CommandLineService;
class DriveMap;
class MessageBoxService;

// Opens one folder of the directory list for a typed text, as the open-folder lookup does when a
// line matches: a folder that exists is requested from the shell ("explorer " or "explorer /e,")
// and then stored with the text by UpdateRecentFolders; for one that is gone the caller's answer
// decides, and nothing is stored. Every way of opening a listed folder goes through here.
class FolderOpener {
public:
    enum class Outcome {
        Opened,
        Ignored, // the folder is gone: go on with the next match
        Cancelled, // the folder is gone: the lookup ends
        NotStarted, // the folder's window could not be started: nothing was stored
    };

    struct Result {
        Outcome outcome;
        std::string host {}; // Opened: the folder's host path
        std::string problem {}; // NotStarted: why
    };

    // Starts the window of a folder; gives back why it could not, or nothing once it runs.
    using Request = std::function<std::optional<std::string>(const CommandRequest&)>;
    // Answers Ignored or Cancelled for a listed folder that is gone; host is its host path, or
    // none when the line names no folder of its drive.
    using Answer
        = std::function<Outcome(const std::string& line, const std::optional<std::string>& host)>;

    // How one kind of caller opens.
    struct Policy {
        Answer whenGone; // must be set
        Request request; // unset: nothing is started, the folder is only stored (cd)
        // Callers without a window to set the settings file up (Edit1Change) have it made sure
        // of here, just before a folder that exists opens, so that it can be stored.
        bool repairsSettings = false;
        // A folder of a drive whose filesystem has gone (DriveMap::goneText); unset: passed
        // over without a word.
        Answer whenDriveGone = nullptr;
    };

    // The window's: a folder that is gone gets the invalid-folder dialog from boxes, the request
    // goes to commands, and the settings file is the window's to repair. None is owned; all must
    // outlive the opener.
    FolderOpener(MessageBoxService& boxes, CommandLineService& commands, const DriveMap& drives,
        const SettingsFile& settings);
    // boxes hear the repair of the settings file.
    FolderOpener(MessageBoxService& boxes, const DriveMap& drives, const SettingsFile& settings,
        Policy policy);

    // The invalid-folder dialog: Ignore goes on, every other answer cancels.
    static Answer askWith(MessageBoxService& boxes);
    // A request of the shell, which never reports that it could not start.
    static Request startWith(CommandLineService& commands);

    // Opens path (a list line) for text; useExplorer is the state of "Use &Explorer when
    // opening". afterRequest runs between the shell request and the store (the lookup closes
    // its list there). Throws IoError when the settings file cannot be repaired or written.
    Result open(const std::string& text, const std::string& path, bool useExplorer,
        const std::function<void()>& afterRequest = {}) const;

private:
    MessageBoxService& m_boxes;
    const DriveMap& m_drives;
    const SettingsFile& m_settings;
    Policy m_policy;
};

} // namespace tolm
