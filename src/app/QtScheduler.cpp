#include "QtScheduler.h"

#include <QPointer>
#include <QTimer>

namespace ostrel {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

QtScheduler::~QtScheduler() { pool_.waitForDone(); }

Date QtScheduler::now() const { return ostrel::now(); }

void QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> call) {
    QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(call));
}

void QtScheduler::runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done) {
    const bool hasReceiver = receiver != nullptr;
    QPointer<QObject> guard(receiver);
    pool_.start([this, hasReceiver, guard = std::move(guard), work = std::move(work), done = std::move(done)] {
        work();
        // Posted to this object: the call is dropped with it, and the pool is drained before it goes.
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
