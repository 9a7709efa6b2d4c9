/*
 * Decides whether this process is the first instance, by registering a bus name or, where the bus
 * gives no valid answer, by locking a file. The object must live as long as the claim is needed,
 * since its destructor closes the locked file.
 */
#include "xdg/SingleInstance.h"

#include <QDBusConnectionInterface>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

SingleInstance::SingleInstance(QDBusConnection bus) : bus_(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (lockFile_ >= 0) ::close(lockFile_);
}

SingleInstance::Claim SingleInstance::claim() {
    if (!bus_.isConnected() || bus_.interface() == nullptr) return claimLockFile();
    const auto reply = bus_.interface()->registerService(QString::fromLatin1(serviceName),
                                                         QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return claimLockFile();
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::first : Claim::alreadyRunning;
}

QString SingleInstance::lockFilePath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) return QString::fromLocal8Bit(runtime) + QStringLiteral("/org.ostrel.Ostrel.lock");
    return QStringLiteral("/tmp/org.ostrel.Ostrel-%1.lock").arg(::getuid());
}

SingleInstance::Claim SingleInstance::claimLockFile() {
    // A second flock through a new descriptor would conflict with our own lock and report
    // alreadyRunning.
    if (lockFile_ >= 0) return Claim::first;
    const QByteArray path = lockFilePath().toLocal8Bit();
    // O_CLOEXEC keeps programs we start from inheriting the descriptor, which would hold the lock
    // after we exit. O_NOFOLLOW refuses a symbolic link at this path.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::unavailable;
    struct stat info {};
    // In a shared folder the file must be our own, not one another user planted.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        ::close(fd);
        return Claim::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may overwrite errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Claim::alreadyRunning : Claim::unavailable;
    }
    // The lock lasts while the descriptor is open. The file itself may stay behind, since the lock
    // counts and not its existence.
    lockFile_ = fd;
    return Claim::first;
}

} // namespace ostrel
