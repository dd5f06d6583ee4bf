#include "ApplicationRecord.h"

#include <utility>

namespace simulation::detail {

ApplicationRecord::ApplicationRecord(SimulatedApplication application)
    : application_(std::move(application))
{
    positions_.reserve(application_.windows.size());
    for (std::size_t i = 0; i < application_.windows.size(); ++i)
        positions_.emplace(application_.windows[i].number, i);
}

const SimulatedWindow* ApplicationRecord::window(CGWindowID number) const
{
    auto it = positions_.find(number);
    return it == positions_.end() ? nullptr : &application_.windows[it->second];
}

std::shared_ptr<const SimulatedApplication>
ApplicationRecord::shareApplication(const std::shared_ptr<const ApplicationRecord>& record)
{
    if (!record)
        return nullptr;
    return std::shared_ptr<const SimulatedApplication>(record, &record->application_);
}

std::shared_ptr<const SimulatedWindow>
ApplicationRecord::shareWindow(const std::shared_ptr<const ApplicationRecord>& record, const SimulatedWindow& window)
{
    return std::shared_ptr<const SimulatedWindow>(record, &window);
}

}  // namespace simulation::detail
