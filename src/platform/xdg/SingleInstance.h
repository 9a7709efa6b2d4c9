#pragma once

#include <QDBusConnection>
#include <QString>

namespace ostrel {

// Keeps one Ostrel per user session, since two processes on one history would delete each other's
// data. The first instance owns the name org.ostrel.Ostrel on the session bus for as long as it runs;
// it is also where a later launch hands over its work. Without a session bus, an exclusive lock on a
// file in $XDG_RUNTIME_DIR (else /tmp, named with the user id) stands in for the name.
class SingleInstance {
public:
    static constexpr const char* serviceName = "org.ostrel.Ostrel";

    enum class Claim {
        first,          // this process is the one instance
        alreadyRunning, // another instance holds the name or the lock
        unavailable,    // neither the bus nor the lock file could be used
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim();

    // The file locked when there is no session bus.
    static QString lockFilePath();

private:
    Claim claimLockFile();

    QDBusConnection bus_;
    int lockFile_ = -1;
};

} // namespace ostrel
