/*
 * Takes apart the command line of the terminal words and gives back one value with the word, its
 * options and its text, without running anything. The first argument is looked up in the table of
 * known words, which settles whether the line belongs here at all. init and watch go to parsers of
 * their own, while the words that take a text or a mask share one loop that reads options up to
 * the first text. Mistakes come back through one helper as a usage command that carries a sentence
 * for the user, so the parsers print nothing themselves.
 */
#include "TerminalCommand.h"

#include "KnownWords.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace tolm {

namespace {

// The form of every parse error: the word is Usage and problem says why. The fields that were
// parsed before the mistake are dropped, since the command starts afresh here.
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
    // A leading digit or dash is refused although both may stand further on: "t2" and "my-cd"
    // pass, "2t" and "-t" do not. An empty name must be caught first, because front() on an empty
    // string is undefined.
    if (name.empty() || name.front() == '-' || (name.front() >= '0' && name.front() <= '9'))
        return false;
    // Only plain ASCII letters, digits, "_" and "-" pass, so the name cannot bring blanks, quotes,
    // "$" or ";" into the shell code, where it is put in unquoted.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The shell's own words, which a function of that name would shadow or could not even be: the
// function itself calls some of them (local, builtin, cd, command), and bash then recurses.
bool isShellWord(TerminalCommand::Shell shell, std::string_view name)
{
    // One list for each shell, since a word of one may be free in another: "math" is refused for
    // fish but can name a function in bash. A word added to the functions of the init code belongs
    // here as well if a user could pick it as a name.
    static constexpr std::string_view bash[] = { "alias", "bg", "bind", "break", "builtin",
        "caller", "case", "cd", "command", "compgen", "complete", "compopt", "continue", "coproc",
        "declare", "dirs", "disown", "do", "done", "echo", "elif", "else", "enable", "esac", "eval",
        "exec", "exit", "export", "false", "fc", "fg", "fi", "for", "function", "getopts", "hash",
        "help", "history", "if", "in", "jobs", "kill", "let", "local", "logout", "mapfile", "popd",
        "printf", "pushd", "pwd", "read", "readarray", "readonly", "return", "select", "set",
        "shift", "shopt", "source", "suspend", "test", "then", "time", "times", "trap", "true",
        "type", "typeset", "ulimit", "umask", "unalias", "unset", "until", "wait", "while" };
    static constexpr std::string_view zsh[] = { "alias", "autoload", "bg", "bindkey", "break",
        "builtin", "bye", "case", "cd", "chdir", "command", "compadd", "comparguments", "compcall",
        "compctl", "compdescribe", "compfiles", "compgroups", "compquote", "compset", "comptags",
        "comptry", "compvalues", "continue", "coproc", "declare", "dirs", "disable", "disown", "do",
        "done", "echo", "echotc", "echoti", "elif", "else", "emulate", "enable", "end", "esac",
        "eval", "exec", "exit", "export", "false", "fc", "fg", "fi", "float", "for", "foreach",
        "function", "functions", "getln", "getopts", "hash", "history", "if", "integer", "jobs",
        "kill", "let", "limit", "local", "log", "logout", "nocorrect", "noglob", "popd", "print",
        "printf", "private", "pushd", "pushln", "pwd", "r", "read", "readonly", "rehash", "repeat",
        "return", "sched", "select", "set", "setopt", "shift", "source", "suspend", "test", "then",
        "time", "times", "trap", "true", "ttyctl", "type", "typeset", "ulimit", "umask", "unalias",
        "unfunction", "unhash", "unlimit", "unset", "unsetopt", "until", "vared", "wait", "whence",
        "where", "which", "while", "zcompile", "zformat", "zle", "zmodload", "zparseopts",
        "zregexparse", "zstyle" };
    static constexpr std::string_view fish[] = { "_", "abbr", "and", "argparse", "begin", "bg",
        "bind", "block", "break", "breakpoint", "builtin", "case", "cd", "command", "commandline",
        "complete", "contains", "continue", "count", "disown", "echo", "else", "emit", "end",
        "eval", "exec", "exit", "false", "fg", "for", "function", "functions", "history", "if",
        "jobs", "math", "not", "or", "path", "printf", "pwd", "random", "read", "realpath",
        "return", "set", "set_color", "source", "status", "string", "switch", "test", "time",
        "true", "type", "ulimit", "wait", "while" };
    // The parameter is auto because the three arrays differ in length and therefore in type. The
    // comparison is exact, so "CD" is not taken for "cd".
    auto in
        = [name](const auto& words) { return std::ranges::find(words, name) != std::end(words); };
    switch (shell) {
    case TerminalCommand::Shell::Bash:
        return in(bash);
    case TerminalCommand::Shell::Zsh:
        return in(zsh);
    case TerminalCommand::Shell::Fish:
        return in(fish);
    }
    // Reached only by a value outside the enum; the cases above all return.
    return false;
}

// The names are those that parseInit accepts, so a message calls the shell what the user typed.
const char* shellName(TerminalCommand::Shell shell)
{
    switch (shell) {
    case TerminalCommand::Shell::Bash:
        return "bash";
    case TerminalCommand::Shell::Zsh:
        return "zsh";
    case TerminalCommand::Shell::Fish:
        return "fish";
    }
    return "";
}

// Puts single blanks between the words and none at the ends: "tolm", "app" becomes "tolm app". An
// empty range gives an empty text.
std::string joined(
    std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to)
{
    std::string text;
    for (auto it = from; it != to; ++it)
        text += (it == from ? "" : " ") + *it;
    return text;
}

// Reads the shell and --cmd in either order, so whatever depends on both has to wait until the
// loop is done. A repeated --cmd replaces the name given before.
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
    // Starts at 1 because args[0] is the word init itself.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--cmd") {
            // Steps on to the value, so the name is never examined as an argument of its own: in
            // "init bash --cmd fish", fish is the function's name and not a second shell. The
            // bound is checked before args[i] is read again.
            if (++i == args.size())
                return wrong("--cmd needs a name");
            if (!isFunctionName(args[i]))
                return wrong("\"" + args[i] + "\" cannot name a shell function");
            command.functionName = args[i];
        } else if (auto shell = shells.find(args[i]); shell != shells.end() && !shellGiven) {
            // A second shell does not get here, as shellGiven is set by then: "init bash zsh"
            // falls through to the message that names "zsh".
            command.shell = shell->second;
            shellGiven = true;
        } else if (args[i].starts_with('-')) {
            return wrong(TerminalCommand::unknownOption(args[i]));
        } else {
            return wrong("init takes bash, zsh or fish, and --cmd NAME; not \"" + args[i] + "\"");
        }
    }
    if (!shellGiven)
        return wrong("init needs a shell: bash, zsh or fish");
    // The picking function is named after the other, with an i.
    for (const std::string& name : { command.functionName, command.functionName + "i" }) {
        // Both names are checked, and only now, since --cmd may come before the shell. For zsh,
        // "--cmd echot" passes on its own, but its picking function would be "echoti", a builtin
        // of zsh, so the name is refused.
        if (isShellWord(command.shell, name))
            return wrong("--cmd " + command.functionName + ": " + name + " is a word of "
                + shellName(command.shell) + " itself; choose another name");
    }
    return command;
}

// Accepts the limit as two arguments or as one with "=", and refuses any other text. Without the
// option, watchLimit keeps the default of a new TerminalCommand.
TerminalCommand parseWatch(const std::vector<std::string>& args)
{
    TerminalCommand command;
    command.word = TerminalCommand::Word::Watch;
    const std::string option = "--watch-limit";
    for (size_t i = 1; i < args.size(); ++i) {
        std::string value;
        if (args[i] == option) {
            // Without this check a line that ends in the bare option would read past the end of
            // args.
            if (++i == args.size())
                return wrong(option + " needs a number of folders");
            value = args[i];
        } else if (args[i].starts_with(option + "=")) {
            // The 1 skips the "=": "--watch-limit=500" leaves "500". Nothing after the "=" leaves
            // an empty value, which the check for digits below refuses.
            value = args[i].substr(option.size() + 1);
        } else if (args[i].starts_with('-')) {
            return wrong(TerminalCommand::unknownOption(args[i]));
        } else {
            return wrong("watch takes no text; not \"" + args[i] + "\"");
        }
        // At most nine digits, so the largest value is 999999999, which fits an unsigned long even
        // of 32 bits, and std::stoul cannot throw for a number out of range. Signs and blanks,
        // which std::stoul itself would let through, are refused.
        const bool digits = !value.empty() && value.size() <= 9
            && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The order matters: std::stoul runs only on a value already known to be digits, since it
        // throws on a text that holds no number. Comparing the number rather than the text refuses
        // "000" along with "0".
        if (!digits || std::stoul(value) == 0)
            return wrong(option + " takes a number of folders from 1; not \"" + value + "\"");
        command.watchLimit = std::stoul(value);
    }
    return command;
}

} // namespace

// One wording for every parser here, so that an unknown option reads the same whichever word it
// follows.
std::string TerminalCommand::unknownOption(const std::string& option)
{
    return "unknown option '" + option + "'";
}

// Has three outcomes: nothing, when there are no arguments or the first word is run elsewhere; a
// command with the word Usage and a problem, when the line is wrong; else a command ready to run.
// A caller has to tell the first two apart, since nothing is not an error.
std::optional<TerminalCommand> TerminalCommand::parse(const std::vector<std::string>& args)
{
    if (args.empty())
        return std::nullopt;
    // Only the first argument is looked up, so a later one that happens to equal a known word is
    // plain text: "cd open" looks for "open".
    const KnownWord* known = KnownWords::find(args[0]);
    if (!known) {
        // An unknown option gets no suggestion; only a word without a dash is compared with the
        // known ones.
        if (args[0].starts_with('-'))
            return wrong(unknownOption(args[0]));
        std::string problem = "unknown word '" + args[0] + "'";
        // "hlep" is one swap away from "help" and so suggests '--help'. A word too far from every
        // offered one leaves near empty, and the message ends after the word.
        if (std::string_view near = KnownWords::nearest(args[0]); !near.empty())
            problem += "; did you mean '" + std::string(near) + "'?";
        return wrong(problem);
    }
    // The scan words and the window's words are theirs to take apart.
    if (known->taker != WordTaker::Terminal)
        return std::nullopt;
    Word word = known->word;
    TerminalCommand command;
    command.word = word;
    // These words are complete by themselves, so anything after them is a mistake rather than
    // something to ignore.
    if (word == Word::Help || word == Word::Version || word == Word::Index
        || word == Word::Drives) {
        // The message takes args[0] and not a fixed name, so "-h x" complains about -h although it
        // is the same word as --help.
        if (args.size() > 1)
            return wrong(args[0] + " takes no further argument");
        return command;
    }
    // init and watch leave before the shared loop, which knows neither of their options and would
    // refuse them as unknown.
    if (word == Word::Init)
        return parseInit(args);
    if (word == Word::Watch)
        return parseWatch(args);

    // Options count only before the text. In "open --explore docs" the option is taken, while in
    // "open docs --explore" the loop stops at docs and --explore becomes part of the text.
    auto it = args.begin() + 1;
    // "-" alone is a text: the previous directory, as for cd.
    for (; it != args.end() && it->starts_with('-') && *it != "-"; ++it) {
        // The marker itself is stepped over, so it does not end up in the text; whatever follows
        // is text even with a dash in front, as in "cd -- -old".
        if (*it == "--") {
            ++it;
            break;
        }
        // Each option is tied to the words that have it, so one given to another word falls
        // through to the last branch: "cd --count" is an unknown option. A new option needs its
        // pairing here and its line in the usage text.
        if (*it == "--explore" && word == Word::Open)
            command.explore = true;
        else if (*it == "-0" && (word == Word::Query || word == Word::Find))
            command.nulTerminated = true;
        else if (*it == "--count" && word == Word::Query)
            command.count = true;
        else if (*it == "--unsorted" && word == Word::Find)
            command.unsorted = true;
        else if (*it == "--all" && word == Word::Query)
            command.all = true;
        else if (*it == "--picked" && word == Word::Cd) {
            // Steps on to the value and leaves it for the loop's own step to pass, so a folder
            // whose name starts with a dash is taken as it is. An empty value is refused because
            // an empty picked stands for "not given" below.
            if (++it == args.end() || it->empty())
                return wrong("--picked needs a folder");
            command.picked = *it;
        } else
            return wrong(unknownOption(*it));
    }
    // These two forms work without a text, so they return before the check that asks for one.
    // --all refuses a text, while --picked passes on what there is: "cd --picked FOLDER --" gives
    // an empty text, which is what the picking function sends when it is called alone.
    if (command.all || !command.picked.empty()) {
        if (command.all && it != args.end())
            return wrong("query --all takes no text");
        command.text = joined(it, args.end());
        return command;
    }
    // Also reached when only options were given, as in "query -0" or "open --".
    if (it == args.end())
        return wrong(args[0] + (word == Word::Find ? " needs a mask" : " needs a text"));
    // An unquoted *.txt reaches this program as the names the shell found. Joined with blanks, two
    // of them would make one mask that nobody asked for, so more than one argument is refused.
    if (word == Word::Find && it + 1 != args.end())
        return wrong("find takes one mask; quote it so that the shell leaves its * and ? alone");
    // Quoting makes no difference to single blanks: cd tolm app and cd "tolm app" both give the
    // text "tolm app".
    command.text = joined(it, args.end());
    return command;
}

// The raw string has a delimiter of its own because the text contains a parenthesis followed by a
// quote, in the line on shell setup, which would end a string without one. The text starts right
// after the opening parenthesis, so no blank line comes first. Words, options, defaults and exit
// statuses are written out by hand here, so a change to the parsers above has to be repeated in
// it.
std::string TerminalCommand::usage()
{
    return R"usage(Usage: tolmwin [WORD [ARGUMENTS]]

Without a word the window starts (it needs a display). Any other first word is one of
those below; a word that is none of them is an error, never a start of the window.

Words for the terminal (no display needed):
  open [--explore] TEXT...  open the next folder that matches TEXT, as Start does in the
                            window, and print its path; --explore opens a two-pane view
  cd TEXT...                print the next folder that matches TEXT and remember it;
                            repeated, it steps round the matches of the first pass that
                            has any (equal names, else names that contain TEXT, else paths)
  cd --picked FOLDER [TEXT...]
                            remember FOLDER, picked from what query printed for TEXT, as
                            cd would have, and print it (NAMEi does this)
  query [-0] TEXT...        print every folder that matches TEXT, pass by pass, each as
                            soon as it is found; changes nothing
  query [-0] --all          print every folder of the list, from the one opened last
  query --count TEXT...     print how many lines of the list match TEXT, without looking
                            whether their folders still exist
  find [-0] [--unsorted] MASK
                            print every file and folder whose name matches MASK (* and ?)
                            in the listed folders, sorted, or with --unsorted as they are
                            found; leaves out . and ..; changes nothing
  init bash|zsh|fish [--cmd NAME]
                            print shell code that defines NAME (default tcd), which
                            changes into the folder that cd prints (home when alone, back
                            with -), NAMEi, which lets you pick among the matches, or
                            alone among every folder (with fzf when installed), and the
                            completion of both and of the words
  index                     make the index of the directory list anew (tolmwin.idx),
                            which every scan writes and which speeds up the lookups
  drives                    print the drive letters in force, each with its directory and
                            the filesystem there, and those the directory list was
                            written with; a letter whose filesystem has gone names nothing
  watch [--watch-limit N]   keep the directory list fresh until stopped (SIGTERM, Ctrl-C):
                            folders made, removed, renamed or moved go into the list a
                            moment later. It watches the home folder's tree first, then
                            the rest of each drive, up to N folders (a quarter of the
                            user's inotify watches unless given), and says how many it
                            could not; where they ran out, what changed is read again
                            once the changes pause. One at a time for the directory of
                            the files (a second exits with 75). The timed rescan of the
                            tray and a lookup that finds nothing keep the rest fresh
  --help, -h                print this help
  --version                 print the version

  TEXT is the words joined by single blanks, letter case ignored for A to Z; a / in it
  stands for the list's \. A folder matches when its name equals TEXT, then when its name
  contains it, then when its whole path does. A TEXT of several words that matches nothing
  as a whole is taken as parts of the path, in order, the last in the folder's name:
  "tolm app" finds ...\tolm\app, then ...\tolm\apps. For open and cd, a TEXT that names an
  existing directory (/..., ~..., ., .., -, or relative) is that directory, without a
  lookup. Options come first; -- ends them. -0 ends each path with a NUL, not a newline.

Words of the scan and the tray:
  scanall                   scan every drive into the directory list and exit
  scanexcept [LETTERS]      scan every drive but those named by LETTERS and exit
  --exclude PATTERN         after either: leave out folders so named (a line of
                            tolmwin.exclude, below) for this scan; may be repeated;
                            any other word or option after either is an error (exit 2)
  tray                      start hidden in the system tray, rescanning at an interval
                            and keeping the list fresh between, as watch does (unless
                            a tolmwin watch keeps it already)

Exit status of the terminal words: 0 done, 1 nothing matched, 2 no directory list yet
(run tolmwin scanall), a bad command line, an opener that failed or another error.
Of scanall and scanexcept: 0 the new list is in place, 3 so, but some folders could not
be read (named on standard error, left out with their subfolders), 1 a failure (the old
list stays), 2 a bad command line, 75 another scan is writing the list.

Files, in $TOLMWIN_WINDIR, else $XDG_DATA_HOME/tolmwin (~/.local/share/tolmwin):
  tolmwin.dat  the directory list     tolmwin.tmp  the list a scan is writing
  tolmwin.idx  the index of the list, believed only for the list it was made from
  tolmwin.scanned  when the last full scan ended and how long it took
  tolmwin.ini  the settings: the folder opened last, the recent folders, the rescan
  tolmwin.drives  the drive letters the list was written with, and what identified
               each filesystem (its UUID or source, and mount point)
  tolmwin.exclude  folders every scan leaves out, one a line: /a/host/path, a folder
               name (* and ? allowed), !NAME or !/PATH to let one in again (!.* all hidden
               folders, !.config one), # a note on a line of its own; a later line wins.
               /tmp, /var/tmp, /var/cache and /var/spool stand before the file's lines

Environment:
  TOLMWIN_WINDIR  the directory of the files
  TOLMWIN_DRIVES  the drive letters, for example C=/,D=/mnt/data; else C is / and D, E, ...
                  the other mounted filesystems that hold user data
  TOLMWIN_OPENER  a program run as OPENER VERB PATH to open folders and files, instead of
                  the desktop's file manager (the window) or xdg-open (the terminal)

Shell setup, in ~/.bashrc (or zsh, fish):  eval "$(tolmwin init bash)"
)usage";
}

} // namespace tolm
