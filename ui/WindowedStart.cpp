/*
 * Checks for a display, builds the application and then its windows, and runs the event loop,
 * which Form1's closed signal ends. The order matters: widgets need a living QApplication and, as
 * later locals, are destroyed before it.
 */
#include "WindowedStart.h"

#include "QtDisplay.h"
#include "QtMessageBox.h"
#include "TForm1.h"
#include "TForm5.h"
#include "TScanSetup.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

namespace tolm {

namespace {

const char* const applicationTitle = "Tolm for Windows 95";

void centre(QWidget& window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // With argc 0 both ends are argv and the result is empty; with argc 3 it holds argv[1] and
    // argv[2].
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int runWindowedStart(int& argc, char** argv)
{
    if (!hasGraphicalDisplay()) {
        std::fprintf(stderr,
            "tolmwin: the window needs a graphical display, and neither DISPLAY nor "
            "WAYLAND_DISPLAY is set.\n"
            "Without one, \"tolmwin scanall\" and \"tolmwin scanexcept LETTERS\" scan the "
            "drives.\n");
        return 1;
    }
    // Copied before QApplication is built, because its constructor takes argc by reference and
    // removes the options it recognises.
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolmwin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tolmwin"));
    // Only the main window's closing ends the program; the others are hidden, never closed.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageBox messages([] { return std::string(applicationTitle); });

    TForm1 Form1({ messages });
    Form1.FormCreate(arguments);
    TForm5 Form5;
    TScanSetup ScanSetup(Form1);
    for (QWidget* window : { static_cast<QWidget*>(&Form1), static_cast<QWidget*>(&Form5),
             static_cast<QWidget*>(&ScanSetup) })
        centre(*window);

    // Needed because closing the last window no longer quits by itself.
    QObject::connect(&Form1, &TForm1::closed, &application, &QApplication::quit);
    Form1.show();
    return application.exec();
}

} // namespace tolm
