#pragma once

#include "RecordingMessageBox.h"
#include "ScratchDir.h"
#include "TForm1.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tolm {

// Points TOLMWIN_WINDIR at a scratch directory for as long as it lives.
struct ScratchWindowsDir {
    ScratchWindowsDir() { qputenv("TOLMWIN_WINDIR", QByteArray::fromStdString(dir.path())); }
    ~ScratchWindowsDir() { qunsetenv("TOLMWIN_WINDIR"); }
    ScratchDir dir;
};

// A shown, active main window over a scratch Windows directory, with recording services and
// counters for the other windows.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
        : form({ messages })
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
    TForm1 form;
    int helpShown = 0;
    int aboutShown = 0;
    int diskFreeShown = 0;
};

} // namespace tolm
