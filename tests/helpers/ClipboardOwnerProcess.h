#pragma once

// Runs the clipboard-owner helper (ostrel_clipboard_owner) from a test and waits until it is ready.
// Tests that use it define OSTREL_CLIPBOARD_OWNER as the helper's path.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::test {

// Runs the event loop for a while.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class ClipboardOwnerProcess {
public:
    explicit ClipboardOwnerProcess(const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(OSTREL_CLIPBOARD_OWNER), arguments);
        ready_ = waitForLine("ready");
        if (!ready_) ADD_FAILURE() << "clipboard owner did not start: " << process_.readAllStandardError().toStdString();
    }

    ~ClipboardOwnerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished(5000);
        }
    }

    ClipboardOwnerProcess(const ClipboardOwnerProcess&) = delete;
    ClipboardOwnerProcess& operator=(const ClipboardOwnerProcess&) = delete;

    bool ready() const { return ready_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // Everything the helper printed so far ("request <target>", "done <target>" lines).
    QString output() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_;
    }

    // Whether the helper got a request for the target, waiting a little for its report. To show that a
    // target was never asked for, first wait for a request that came after it would have.
    bool wasAskedFor(const QString& target, int timeoutMs = 3000) {
        return waitForLine(QStringLiteral("request ") + target, timeoutMs);
    }
    bool printed(const QString& line) { return output().contains(line + '\n'); }

    // Waits for a line of output while the Qt event loop keeps running (so this process can answer
    // the helper's own requests meanwhile).
    bool waitForLine(const QString& line, int timeoutMs = 10'000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (output().contains(line + '\n')) return true;
            if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable()) return output().contains(line + '\n');
            spin(10);
        }
        return false;
    }

    // Ends the helper (as SIGTERM ends an application) and returns everything it printed: a check that
    // a request never came is sound only once the helper can print nothing more.
    QString finish() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            waitForExit();
        }
        return output();
    }

    bool waitForExit(int timeoutMs = 10'000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (process_.state() == QProcess::NotRunning) return true;
            spin(10);
        }
        return process_.state() == QProcess::NotRunning;
    }

private:
    QProcess process_;
    QString output_;
    bool ready_ = false;
};

// Pumps the event loop until the test passes or the time runs out.
template <typename Test>
bool eventually(Test test, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (test()) return true;
        spin(10);
    }
    return test();
}

// Whether a count that events raise reaches `expected` and stays there once the events already on
// their way have been handled. Send what should raise it last before asking: a raise too many by
// anything sent before that comes ahead of the last one awaited, so it is counted too.
inline bool settlesAt(const int& count, int expected, int timeoutMs = 10'000) {
    if (!eventually([&] { return count >= expected; }, timeoutMs)) return false;
    // Once to read what has arrived, once more for what reading it queued.
    for (int round = 0; round < 2; ++round) QCoreApplication::processEvents();
    return count == expected;
}

} // namespace ostrel::test
