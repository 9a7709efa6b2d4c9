#include "scheduling/QtScheduler.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace ostrel {

namespace {

// Lanes whose work was stuck when their scheduler went: they live on with the process, so their
// threads can end without anything being destroyed under them.
void abandon(std::unique_ptr<QThreadPool> lane) {
    static std::mutex mutex;
    static auto* abandoned = new std::vector<std::unique_ptr<QThreadPool>>();
    const std::lock_guard lock(mutex);
    abandoned->push_back(std::move(lane));
}

} // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->target = this;
    for (auto& lane : lanes_) {
        lane = std::make_unique<QThreadPool>();
        lane->setMaxThreadCount(1);
    }
}

QtScheduler::~QtScheduler() {
    {
        const std::lock_guard lock(mailbox_->mutex);
        mailbox_->target = nullptr;
    }
    for (auto& lane : lanes_) {
        // A pool waits for its work when it is destroyed; one whose work is stuck is let go instead.
        lane->clear();
        if (!lane->waitForDone(0)) abandon(std::move(lane));
    }
}

Date QtScheduler::now() const { return ostrel::now(); }

bool QtScheduler::finish(std::chrono::milliseconds within) {
    finishing_ = true;
    const auto deadline = std::chrono::steady_clock::now() + within;
    bool finished = true;
    for (auto& lane : lanes_) {
        lane->clear();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        finished = lane->waitForDone(static_cast<int>(std::max<std::int64_t>(left.count(), 0))) && finished;
    }
    return finished;
}

void QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> call) {
    QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(call));
}

void QtScheduler::runInBackground(Lane lane, QObject* receiver, std::function<void()> work, std::function<void()> done) {
    if (finishing_) return;
    const bool hasReceiver = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    lanes_[static_cast<std::size_t>(lane)]->start(
        [mailbox = mailbox_, hasReceiver, guard = std::move(guard), work = std::move(work), done = std::move(done)] {
            work();
            // Posted to the scheduler, so the call goes with it; under the lock, so it cannot go meanwhile.
            const std::lock_guard lock(mailbox->mutex);
            if (!mailbox->target) return;
            QMetaObject::invokeMethod(
                mailbox->target,
                [hasReceiver, guard, done] {
                    if (hasReceiver && guard.isNull()) return;
                    done();
                },
                Qt::QueuedConnection);
        });
}

} // namespace ostrel
