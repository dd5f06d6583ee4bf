#pragma once

#include <atomic>
#include <cstdint>

namespace simulation {

// Counts the copies made of simulated applications in this process. A copy
// costs as much as all of the application's windows, and the desktop hands
// out the applications it holds without copying them, so tests count copies
// to tell that reading an application or one of its windows makes none.
class ApplicationCopyCount {
public:
    ApplicationCopyCount() = default;
    ApplicationCopyCount(const ApplicationCopyCount&) noexcept { counted(); }
    ApplicationCopyCount& operator=(const ApplicationCopyCount&) noexcept
    {
        counted();
        return *this;
    }
    ApplicationCopyCount(ApplicationCopyCount&&) noexcept = default;
    ApplicationCopyCount& operator=(ApplicationCopyCount&&) noexcept = default;

    // Copies made so far, by every thread.
    static std::uint64_t total() { return total_.load(std::memory_order_relaxed); }

private:
    static void counted() { total_.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<std::uint64_t> total_ = 0;
};

}  // namespace simulation
