#pragma once

#include "FindResultsModel.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <thread>

namespace tolm::test {

// The entries of the results list as shown, top to bottom.
inline QStringList resultRows(const FindResultsModel& results)
{
    QStringList out;
    for (int row = 0; row < results.rowCount(); ++row)
        out << results.data(results.index(row)).toString();
    return out;
}

// Runs the main thread's events until done() holds. No time limit: a hang is a failure that the
// test runner's timeout reports.
template <class Done> void serveUntil(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace tolm::test
