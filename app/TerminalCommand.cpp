#include "TerminalCommand.h"

#include <map>

namespace tolm {

namespace {

TerminalCommand wrong(std::string problem)
{
    TerminalCommand command;
    command.word = TerminalCommand::Word::Usage;
    command.problem = std::move(problem);
    return command;
}

// A name that is safe to paste into shell code as a function name.
bool isFunctionName(const std::string& name)
{
    if (name.empty() || name.front() == '-' || (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string joined(
    std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to)
{
    std::string text;
    for (auto it = from; it != to; ++it)
        text += (it == from ? "" : " ") + *it;
    return text;
}

TerminalCommand parseInit(const std::vector<std::string>& args)
{
    static const std::map<std::string, TerminalCommand::Shell> shells = {
        { "bash", TerminalCommand::Shell::Bash },
        { "zsh", TerminalCommand::Shell::Zsh },
        { "fish", TerminalCommand::Shell::Fish },
    };
    TerminalCommand command;
    command.word = TerminalCommand::Word::Init;
    bool shellGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--cmd") {
            if (++i == args.size())
                return wrong("--cmd needs a name");
            if (!isFunctionName(args[i]))
                return wrong("\"" + args[i] + "\" cannot name a shell function");
            command.functionName = args[i];
        } else if (auto shell = shells.find(args[i]); shell != shells.end() && !shellGiven) {
            command.shell = shell->second;
            shellGiven = true;
        } else {
            return wrong("init takes bash, zsh or fish, and --cmd NAME; not \"" + args[i] + "\"");
        }
    }
    if (!shellGiven)
        return wrong("init needs a shell: bash, zsh or fish");
    return command;
}

} // namespace

std::optional<TerminalCommand> TerminalCommand::parse(const std::vector<std::string>& args)
{
    static const std::map<std::string, Word> words = {
        { "--help", Word::Help },
        { "-h", Word::Help },
        { "--version", Word::Version },
        { "open", Word::Open },
        { "cd", Word::Cd },
        { "query", Word::Query },
        { "find", Word::Find },
        { "init", Word::Init },
    };
    if (args.empty())
        return std::nullopt;
    auto found = words.find(args[0]);
    if (found == words.end())
        return std::nullopt;
    Word word = found->second;
    TerminalCommand command;
    command.word = word;
    if (word == Word::Help || word == Word::Version) {
        if (args.size() > 1)
            return wrong(args[0] + " takes no further argument");
        return command;
    }
    if (word == Word::Init)
        return parseInit(args);

    auto it = args.begin() + 1;
    for (; it != args.end() && it->starts_with('-'); ++it) {
        if (*it == "--") {
            ++it;
            break;
        }
        if (*it == "--explore" && word == Word::Open)
            command.explore = true;
        else if (*it == "-0" && (word == Word::Query || word == Word::Find))
            command.nulTerminated = true;
        else
            return wrong("unknown option " + *it + " of " + args[0]
                + " (a text that begins with a dash follows --)");
    }
    if (it == args.end())
        return wrong(args[0] + (word == Word::Find ? " needs a mask" : " needs a text"));
    if (word == Word::Find && it + 1 != args.end())
        return wrong("find takes one mask; quote it so that the shell leaves its * and ? alone");
    command.text = joined(it, args.end());
    return command;
}

std::string TerminalCommand::usage()
{
    return R"usage(Usage: tolmwin [WORD [ARGUMENTS]]

Without a word, or with any other first argument, the window starts.

Words for the terminal (no display needed):
  open [--explore] TEXT...  open the next folder that matches TEXT, as Start does in the
                            window, and print its path; --explore opens a two-pane view
  cd TEXT...                print the next folder that matches TEXT and remember it, so
                            that the next cd with the same text gives the next match
  query [-0] TEXT...        print every folder that matches TEXT, in the order in which
                            cd would give them; changes nothing
  find [-0] MASK            print every file and folder whose name matches MASK (* and ?)
                            in the listed folders, sorted; changes nothing
  init bash|zsh|fish [--cmd NAME]
                            print shell code that defines NAME (default tcd), which
                            changes into the folder that cd prints, and completes the words
  --help, -h                print this help
  --version                 print the version

  TEXT is the words joined by single blanks, letter case ignored for A to Z. A folder
  matches when its name equals TEXT, then when its name contains it, then when its whole
  path does. Options come first; -- ends them. -0 ends each path with a NUL, not a newline.

Words of the scan and the tray:
  scanall                   scan every drive into the directory list and exit
  scanexcept [LETTERS]      scan every drive but those named by LETTERS and exit
  --exclude PATTERN         after either: leave out folders so named (a line of
                            tolmwin.exclude, below) for this scan; may be repeated
  tray                      start hidden in the system tray, rescanning at an interval

Exit status of the terminal words: 0 done, 1 nothing matched, 2 no directory list yet
(run tolmwin scanall), a bad command line or another error.

Files, in $TOLMWIN_WINDIR, else $XDG_DATA_HOME/tolmwin (~/.local/share/tolmwin):
  tolmwin.dat  the directory list     tolmwin.tmp  the list a scan is writing
  tolmwin.ini  the settings: the folder opened last, the recent folders, the rescan
  tolmwin.exclude  folders every scan leaves out, one a line: /a/host/path, a folder
               name (* and ? allowed), !NAME to let a name in again (!.* all hidden
               folders, !.config one); a later line wins. Without the file: /tmp,
               /var/tmp, /var/cache and /var/spool

Environment:
  TOLMWIN_WINDIR  the directory of the files
  TOLMWIN_DRIVES  the drive letters, for example C=/,D=/mnt/data; else C is / and D, E, ...
                  the other mounted filesystems that hold user data
  TOLMWIN_OPENER  a program run as OPENER VERB PATH to open folders and files, instead of
                  the desktop's file manager

Shell setup, in ~/.bashrc (or zsh, fish):  eval "$(tolmwin init bash)"
)usage";
}

} // namespace tolm
