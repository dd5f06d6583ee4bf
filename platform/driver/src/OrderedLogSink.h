#pragma once

#include "foundation/Log.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class Transcript;

namespace detail {

// The log while a session runs: before a log line goes out (to the sink that
// was in place), the transcript writes what it was told until then and
// flushes its stream. So log lines and transcript lines come out in the
// order they happened, whether the streams go to a terminal, a pipe or a
// file. Lines logged off the main thread, where the transcript isn't kept,
// go out as they come.
//
// Catching up reads what others guard with locks of their own (the user
// defaults, the desktop), and they log while holding them: the sink's own
// lock is never held while the transcript catches up, so no order of locks
// goes through it.
class OrderedLogSink final : public LogSink {
public:
    OrderedLogSink(Transcript& transcript, std::shared_ptr<LogSink> next);

    void write(const LogEntry& entry) override;
    // The transcript is going away: lines go straight to the next sink. Waits
    // for a catch-up under way to end, so the transcript is unused from then
    // on.
    void detach();
    const std::shared_ptr<LogSink>& next() const { return next_; }

private:
    void catchUp();

    std::mutex mutex_;
    std::condition_variable idle_;
    Transcript* transcript_;
    // Catch-ups under way (more than one when a catch-up itself logs).
    int catchingUp_ = 0;
    const std::shared_ptr<LogSink> next_;
};

}  // namespace detail
