#pragma once

#include "DriveMap.h"
#include "MainWindowControls.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "ScratchDir.h"
#include "TForm1.h"
#include "TTimer.h"
#include "TTrayIcon.h"
#include "TrayMode.h"
#include "TrayShellRecorder.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tolm {

// A scratch Windows directory, with drives C and D beside it.
struct ScratchWindowsDir {
    ScratchWindowsDir()
        : path(dir.mkdirs("win"))
    {
        drives.set('C', dir.mkdirs("c"));
        drives.set('D', dir.mkdirs("d"));
    }
    // A file of the Windows directory.
    std::string file(const char* name) const { return dir / ("win/" + std::string(name)); }
    std::string read(const char* name) const { return dir.read("win/" + std::string(name)); }
    void write(const char* name, std::string_view bytes) const
    {
        dir.write("win/" + std::string(name), bytes);
    }

    ScratchDir dir;
    const std::string path; // the Windows directory
    DriveMap drives;
};

// A shown, active main window over a scratch Windows directory, with recording services and
// counters for the other windows.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
        : form({ messages, commands, windir.drives, tray, windir.path })
    {
        form.setWindows(
            { [this] { ++helpShown; }, [this] { ++aboutShown; }, [this] { ++diskFreeShown; } });
    }

    void showForm()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void SetUp() override { showForm(); }

    QWidget* byName(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }

    ScratchWindowsDir windir;
    RecordingMessageBox messages;
    RecordingCommandLine commands;
    TrayShellRecorder tray;
    TForm1 form;
    MainWindowControls ui { form };
    int helpShown = 0;
    int aboutShown = 0;
    int diskFreeShown = 0;
};

} // namespace tolm
