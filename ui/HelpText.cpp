/*
 * Holds the complete user guide as one raw string literal and returns it as a QString. Nothing is
 * computed or looked up: the text is the same on every call, and drive letters, paths and settings
 * in it are fixed examples or descriptions. Its layout is plain text, with line feeds, leading
 * spaces and rows of asterisks as the only structure.
 */
#include "HelpText.h"

namespace tolm {

// In the raw literal every line break and leading space reaches the reader as typed, so a
// paragraph must stay on one source line however long it is, and the indented command lines keep
// their spaces. Backslashes need no doubling: ann\music is shown just so. The literal ends at the
// first closing parenthesis followed by help and a quote, so that sequence can't occur in the
// text. Some paragraphs refer to a section by its heading in quotes, such as "Installing:" or
// "Tray instead of exit:"; when a heading changes, those references must change with it.
QString helpText()
{
    // One paragraph per line: the help window wraps them at its width.
    return QStringLiteral(R"help(     Tolm for Windows 95 (and NT 4.0) v1.2

Tired of clicking through folder after folder in the file manager to reach the one you want? Run Tolm, type the folder's name and it opens at once, wherever it lies on your drives.
Tolm works from a list of every folder on your drives, so the drives must be scanned before it can find anything: choose "Scan All Drives" and press Start once.
************
So, what's new in this version ??
Compared with version 1.01 the program has been rewritten from scratch. It is multithreaded: scans and file searches run in the background while the window stays responsive, and the computer no longer locks up during heavy disk work. Long file names are kept everywhere, also while scanning.
New in this version: opening folders in the file manager's explore view, the drop-down list of the six most recent folders, the command-line parameters, and the tray mode, in which the drives are rescanned at regular intervals.
This version runs on Linux desktops (X11 or Wayland) and opens folders in your desktop's own file manager.
************
Installing:
Copy the program file, tolmwin, into a folder on your PATH (for example ~/.local/bin or /usr/local/bin), or install the tolmwin package, which also adds a launcher to your desktop's application menu. To start it quickly, add the launcher to your panel or dock, or give it a keyboard shortcut in your desktop's keyboard settings.
The program keeps its files in one folder: the folder named by the environment variable TOLMWIN_WINDIR, or else ~/.local/share/tolmwin (more exactly $XDG_DATA_HOME/tolmwin), which it creates when it is missing. There it leaves two files: tolmwin.dat, the folder structure of your drives, and tolmwin.ini, a small settings file. While a scan runs, the new list is written to tolmwin.tmp beside them and then takes the place of tolmwin.dat.
Drives: Tolm names drives by letters. Without settings, C is the root filesystem / and D, E, F ... are the other mounted filesystems that hold your data, in the order of their mount points; a letter whose folder is missing or not mounted is skipped. With the environment variable TOLMWIN_DRIVES you set the letters yourself, for example TOLMWIN_DRIVES=C=/,D=/mnt/data,E=/media/usb
The file manager: Tolm opens folders in your desktop's file manager, or with xdg-open when there is none. To use another one, name a program in TOLMWIN_OPENER: it is run as OPENER VERB PATH, where VERB is folder, explore, select or start.
To uninstall, delete the program file (or remove the package) and that folder.
The program changes nothing in your desktop's settings or in any configuration file, and it does nothing on its own unless you tell it to.
************
Installing under Windows NT 4.0
On Linux there is nothing different to do: every user's files live in that user's own folder. When several installations must be kept apart (two versions, or one home folder used by two systems), give each its own folder with TOLMWIN_WINDIR, and keep the program file in a directory of its own, outside those folders, and run it from there.
************
Opening an folder:
Select "Open Folder" (it is selected when the program starts), type the name of the folder or a part of it, and press Start (or Enter). The first folder in tolmwin.dat that matches opens. Press Start again and the next matching folder opens, and so on, round the whole list.
Folders whose name is exactly the text come first, then folders whose name contains it, then folders whose whole path contains it (type a piece of a path such as ann\music to match on the path; the list writes paths with backslashes, as in C:\home\ann\Music). Typing enough of the name to make it unique is the fastest way.
While you type, the folders that Start would open for the text, in that order, show in a list under the window. Press Down to move into the list (Up moves back), Enter to open the folder that is marked, or click a folder to open it; Esc closes the list and keeps your text. Start and the other buttons can still be clicked while the list shows.
The last six folder names that opened stay in the drop-down list, newest first.
With the check box "Use Explorer when opening" ticked, folders are opened in the explore view: a program named in TOLMWIN_OPENER gets the word explore and can show a two-pane or tree view; the desktop's file manager opens the folder in its usual window.
************
Finding files or folders:
Select "Find Files", type a file name, wildcards allowed (for example myfile*.* or *.txt), and press Start. A new window lists every matching file and folder.
Tick the options you want in that window, in any combination, then double-click an entry (or select it and press Enter): open the folder that holds the file with the file selected, open that folder in the explore view, or start the file with the program that your desktop associates with its type. When your desktop knows no program for that type of file, the file does not open.
The search goes through the folders listed in tolmwin.dat, so scan first, and it finds every file whatever its permissions or attributes, hidden files (names that begin with a dot) included. The mask *.* therefore lists everything, the "." and ".." entries of each folder included.
************
Total free space:
Selecting "Total Free Space" and pressing Start (or double-clicking "Total Free Space") shows the capacity and the free space of every drive, in kilobytes, with the totals below.
Removable drives (USB sticks and cards, and anything mounted under /media or /run/media), CD-ROM drives and network drives (NFS, SMB/CIFS, SSHFS and the like) are listed but not counted in the totals.
************
Scanning your disks:
A scan writes the list of all folders on your drives into tolmwin.dat, the file that Tolm searches when it opens a folder or finds a file. Choose one of the four scan methods and press Start:
Scan All Drives scans every drive from C to Z.
Scan All drives except leaves out the drives whose letters you type in the text field, any number of them in any order (for example DE). Use it to leave out removable, CD-ROM and network drives, which can be very slow to scan.
Scan Drive and Append scans the one drive whose letter you type and appends it to tolmwin.dat.
Scan Drive C Only scans drive C alone: the root filesystem, unless TOLMWIN_DRIVES gives C another folder.
A scan stays on its drive's own filesystem and never follows symbolic links. tolmwin.dat lies in the program's folder (see "Installing:"); reading it is much faster than searching through several drives every time.
Scans can also be started from the command line (see "Command Line Parameters:") or run at intervals from the tray (see "Tray instead of exit:").
************
Tray instead of exit:
This has the same effect as the command-line word tray. The tray is the notification area of your desktop's panel, usually by the clock. (On a GNOME desktop the icon needs an extension that shows tray icons, such as AppIndicator support.)
With the box ticked, every exit puts the program into the tray instead of ending it, and there it rescans the drives at the interval you choose. A right click on its icon opens a menu with its functions; a left click shows the main window, and another left click hides it again.
The first time you tick the box and press Exit, the scan setup window opens, where you choose the drives to leave out and the delay in minutes between scans. It is also on the tray menu ("Setup Scan Parameters").
The box stays ticked when the window comes back from the tray, so Exit keeps sending the program to the tray. To leave the program for good, untick the box and press Exit, or choose Exit from the tray menu.
************
Command Line Parameters:
tolmwin scanall
     Scans all drives and exits.
tolmwin scanexcept [drive letters]
     Scans all drives except the given ones and exits, for example tolmwin scanexcept DE
tolmwin tray
     Starts hidden in the tray and scans the drives at the interval you chose.
The words may be written in any case (SCANALL, ScanAll ...). A scan from the command line ends with exit code 0.

SCANALL and SCANEXCEPT:
Run the program with one of these words at login or from a scheduler to keep tolmwin.dat up to date. Such a scan opens no window: in a terminal, the terminal's title and a progress line show the drive being scanned.
With the tolmwin package, a systemd user timer scans every day at the lowest CPU and disk priority; turn it on once with
     systemctl --user enable --now tolmwin-scan.timer
Or use cron: run crontab -e and add a line such as
     30 12 * * * nice -n 19 ionice -c3 tolmwin scanexcept DE
which scans at half past twelve every day, at low priority, leaving out drives D and E.

Leaving  Tolm Win 95 active in the SYSTEM TRAY:
Started with the word tray from your desktop's autostart (see below), Tolm goes straight into the tray when you log in and rescans your drives at the interval you chose. Its tray menu lists all its functions.
Restart and Shut down on the tray menu ask the system's login manager (logind), which gives the running programs the chance to save their unsaved data first. Where the system asks for a password or does not allow it, nothing happens.
The scans run in the background, and the program's window stays usable during them. To let them give way to all other work, start the program at low priority, as nice -n 19 tolmwin tray.

Adding TOLMWIN to your STARTUP folder:
Your desktop starts every program whose launcher lies in the autostart folder, ~/.config/autostart. There are two ways to put Tolm there:
1. Copy the launcher that the package provides, which already starts Tolm in the tray:
     mkdir -p ~/.config/autostart
     cp /usr/share/tolmwin/tolmwin-tray.desktop ~/.config/autostart/
2. Or open your desktop's startup settings ("Startup Applications", "Autostart" or "Session and Startup") and add a program with the command tolmwin tray.
To add the word tray to a launcher of your own, open its .desktop file in a text editor and put the word after the program's path on its Exec line, so that it reads Exec=tolmwin tray (or Exec=/usr/local/bin/tolmwin tray).
************)help");
}

} // namespace tolm
