#pragma once

#include "ApplicationTitle.h"

#include <mutex>
#include <vector>

namespace tolm {

// Test fake: records every title in order; the progress line, which only a terminal shows, is
// not recorded.
class RecordingTitle : public ApplicationTitle {
public:
    void setTitle(const std::string& title) override;
    void showProgress(const std::string& detail) override;

    std::vector<std::string> titles() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_titles;
};

} // namespace tolm
