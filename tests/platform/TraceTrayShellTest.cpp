/*
 * Checks that TraceTrayShell logs icon operations as text and hands calls on to the shell it
 * wraps. The wrapped shell counts what reaches it and gives alternating answers, which must come
 * back through the trace unchanged. The log goes to a memory stream that is compared as a whole at
 * the end.
 */
#include "TraceTrayShell.h"

#include <QMenu>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tolm;

namespace {

// Refuses every second call, so that the trace shows both outcomes.
class AlternatingShell : public TrayShell {
public:
    bool notifyIcon(TrayOperation, const TrayIconRecord& record) override
    {
        // The tip is stored before the size is tested: call 1 gives true, call 2 false, call 3
        // true.
        tips.push_back(record.toolTip);
        return tips.size() % 2 == 1;
    }
    QPoint cursorPos() override { return { 3, 4 }; }
    void setForegroundApplication() override { ++foreground; }
    void popupMenu(QMenu&, QPoint) override { }
    bool available() override { return false; }

    std::vector<std::string> tips;
    int foreground = 0;
};

} // namespace

TEST(TraceTrayShell, WritesEachIconOperationAndPassesEverythingOn)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    AlternatingShell shell;
    {
        TraceTrayShell trace(shell, out);
        TrayIconRecord record;
        record.toolTip = "Tolm for Windows 95";
        EXPECT_TRUE(trace.notifyIcon(TrayOperation::Add, record));
        record.toolTip = "Tolm Scanning Drive C.";
        EXPECT_FALSE(trace.notifyIcon(TrayOperation::Modify, record));
        // The record still holds the last tip, but the line for a delete is expected without it.
        EXPECT_TRUE(trace.notifyIcon(TrayOperation::Delete, record));
        EXPECT_EQ(trace.cursorPos(), QPoint(3, 4));
        trace.setForegroundApplication();
        EXPECT_FALSE(trace.available());
    }
    // Closing the stream brings buffer and size up to date; the memory is then the caller's to
    // free.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);

    EXPECT_EQ(text,
        "tray add \"Tolm for Windows 95\"\n"
        "tray modify \"Tolm Scanning Drive C.\" refused\n"
        "tray delete\n");
    EXPECT_EQ(shell.tips.size(), 3u);
    EXPECT_EQ(shell.foreground, 1);
}
