#include "scheduling/FreedMemoryRelease.h"

#include "process/Allocator.h"

#include <QAbstractEventDispatcher>
#include <QPixmapCache>

#include <time.h>

namespace ostrel {

FreedMemoryRelease::FreedMemoryRelease(Scheduler& scheduler, ProcessorTime processorTime, std::function<void()> release,
                                       QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      processorTime_(std::move(processorTime)),
      release_(std::move(release)),
      released_(processorTime_()) {}

std::chrono::nanoseconds FreedMemoryRelease::processTime() {
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

void FreedMemoryRelease::releaseEverything() {
    QPixmapCache::clear();
    Allocator::releaseFreeMemory();
}

void FreedMemoryRelease::followEventLoop() {
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &FreedMemoryRelease::mainLoopSleeps);
    }
}

void FreedMemoryRelease::mainLoopSleeps() {
    // Counted from the last release, or, while one is set, from its setting: waking for nothing (its
    // own earlier timer, say) does not put it off.
    const std::chrono::nanoseconds now = processorTime_();
    if (now - (pending_.isPending() ? set_ : released_) < work) return;
    set_ = now;
    pending_ = scheduler_.after(quiet, [this] {
        release_();
        released_ = processorTime_();
    });
}

} // namespace ostrel
