#include "OrderedLogSink.h"

#include "driver/Transcript.h"
#include "foundation/NSThread.h"

namespace detail {

OrderedLogSink::OrderedLogSink(Transcript& transcript, std::shared_ptr<LogSink> next)
    : transcript_(&transcript)
    , next_(std::move(next))
{
}

void OrderedLogSink::write(const LogEntry& entry)
{
    if (NSThread::isMainThread())
        catchUp();
    if (next_)
        next_->write(entry);
}

void OrderedLogSink::catchUp()
{
    Transcript* transcript = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!transcript_)
            return;
        transcript = transcript_;
        ++catchingUp_;
    }
    // Counted down however the catch-up ends.
    struct Done {
        OrderedLogSink& sink;
        ~Done()
        {
            std::lock_guard lock(sink.mutex_);
            if (--sink.catchingUp_ == 0)
                sink.idle_.notify_all();
        }
    } done{*this};
    transcript->catchUp();
}

void OrderedLogSink::detach()
{
    std::unique_lock lock(mutex_);
    transcript_ = nullptr;
    idle_.wait(lock, [this] { return catchingUp_ == 0; });
}

}  // namespace detail
