/*
 * Registers a stall trigger with the kernel and turns its events into calls of the stored callback
 * through a Qt notifier. The open descriptor carries the trigger, so it is held until destruction.
 */
#include "process/PsiStallTrigger.h"

#include "LogCategories.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel {

PsiStallTrigger::PsiStallTrigger(std::string path) : path_(std::move(path)) {}

PsiStallTrigger::~PsiStallTrigger() {
    // The notifier goes first, so that it never watches a closed descriptor.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool PsiStallTrigger::watch(std::function<void()> stalled) {
    // Only one watch can be set; after a failed one fd_ is still -1 and another try is possible.
    if (fd_ >= 0) return false;
    const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        qCDebug(logMemory, "no memory stall trigger: %s: %s", path_.c_str(), std::strerror(errno));
        return false;
    }
    // The kernel reads the trigger with its terminating NUL.
    const std::string trigger =
        "some " + std::to_string(threshold.count()) + " " + std::to_string(window.count());
    if (::write(fd, trigger.c_str(), trigger.size() + 1) < 0) {
        qCDebug(logMemory, "no memory stall trigger: %s refused \"%s\": %s", path_.c_str(), trigger.c_str(),
                std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    stalled_ = std::move(stalled);
    // Exception is the notifier type that reports urgent data, which is how the trigger fires.
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { stalled_(); });
    return true;
}

} // namespace ostrel
