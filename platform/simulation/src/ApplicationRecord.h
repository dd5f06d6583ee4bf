#pragma once

#include "simulation/SimulatedApplication.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace simulation::detail {

// One application as the desktop holds it. A record never changes once made:
// a change to the application makes a new record, so the desktop can hand out
// the application and its windows by shared ownership, to any thread, and
// whoever holds them keeps the state they read. It knows where each window
// stands among the windows, so a window is found without a search.
class ApplicationRecord {
public:
    explicit ApplicationRecord(SimulatedApplication application);
    ApplicationRecord(const ApplicationRecord&) = delete;
    ApplicationRecord& operator=(const ApplicationRecord&) = delete;

    const SimulatedApplication& application() const { return application_; }
    // nullptr: the application has no window of that number.
    const SimulatedWindow* window(CGWindowID number) const;

    // The application and a window of it, sharing the ownership of the
    // record that holds them.
    static std::shared_ptr<const SimulatedApplication>
    shareApplication(const std::shared_ptr<const ApplicationRecord>& record);
    static std::shared_ptr<const SimulatedWindow> shareWindow(const std::shared_ptr<const ApplicationRecord>& record,
                                                              const SimulatedWindow& window);

private:
    const SimulatedApplication application_;
    std::unordered_map<CGWindowID, std::size_t> positions_;
};

}  // namespace simulation::detail
