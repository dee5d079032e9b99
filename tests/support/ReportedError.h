#pragma once

#include "RecordingMessageBox.h"

#include <gtest/gtest.h>
#include <string>

namespace tolm {

// Whether boxes shows exactly one error box whose text contains part; with part null, whether
// it shows no box at all.
inline ::testing::AssertionResult reportedError(const RecordingMessageBox& boxes, const char* part)
{
    const std::vector<RecordingMessageBox::Box> shown = boxes.boxes();
    if (!part) {
        if (shown.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "unexpected box: " << shown[0].text;
    }
    if (shown.size() != 1)
        return ::testing::AssertionFailure() << shown.size() << " boxes instead of one";
    if (shown[0].kind != BoxKind::Error)
        return ::testing::AssertionFailure() << "not an error box: " << shown[0].text;
    if (shown[0].text.find(part) == std::string::npos)
        return ::testing::AssertionFailure() << "'" << shown[0].text << "' lacks " << part;
    return ::testing::AssertionSuccess();
}

} // namespace tolm
