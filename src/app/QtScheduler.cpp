#include "QtScheduler.h"

#include <QPointer>
#include <QTimer>

namespace ostrel {

namespace {

// Long work is rare (one conversion at a time), so this many threads are never all busy in practice;
// work beyond them waits for a free one.
constexpr int maxOwnThreads = 16;

} // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    ownThreads_.setMaxThreadCount(maxOwnThreads);
}

QtScheduler::~QtScheduler() {
    pool_.waitForDone();
    ownThreads_.waitForDone();
}

Date QtScheduler::now() const { return ostrel::now(); }

void QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> call) {
    QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(call));
}

void QtScheduler::runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done) {
    start(pool_, receiver, std::move(work), std::move(done));
}

void QtScheduler::runOnOwnThread(QObject* receiver, std::function<void()> work, std::function<void()> done) {
    start(ownThreads_, receiver, std::move(work), std::move(done));
}

void QtScheduler::start(QThreadPool& pool, QObject* receiver, std::function<void()> work, std::function<void()> done) {
    const bool hasReceiver = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    pool.start([this, hasReceiver, guard = std::move(guard), work = std::move(work), done = std::move(done)] {
        work();
        // Posted to this object: the call is dropped with it, and the pools are drained before it goes.
        QMetaObject::invokeMethod(
            this,
            [hasReceiver, guard, done] {
                if (hasReceiver && guard.isNull()) return;
                done();
            },
            Qt::QueuedConnection);
    });
}

} // namespace ostrel
