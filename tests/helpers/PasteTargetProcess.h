#pragma once

// Runs the paste-target helper (ostrel_paste_target, see PasteTarget.cpp) from a test: a window whose
// text field has the focus, reporting what it receives. Tests that use it define OSTREL_PASTE_TARGET
// as the helper's path.

#include "WaitUntil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

namespace ostrel::test {

class PasteTargetProcess {
public:
    explicit PasteTargetProcess(const QStringList& arguments = {}) {
        process_.start(QStringLiteral(OSTREL_PASTE_TARGET), arguments);
        ready_ = waitUntil([&] {
            for (const QString& line : output().split(u'\n')) {
                if (line.startsWith(QStringLiteral("ready "))) window_ = line.mid(6).toUInt();
            }
            return window_ != XCB_WINDOW_NONE;
        });
    }
    ~PasteTargetProcess() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    PasteTargetProcess(const PasteTargetProcess&) = delete;
    PasteTargetProcess& operator=(const PasteTargetProcess&) = delete;

    // Its window became the active one, with the text field focused.
    bool ready() const { return ready_; }
    xcb_window_t window() const { return window_; }

    QString output() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_;
    }
    // Waits for a line that starts with `prefix`.
    bool waitFor(const QString& prefix) {
        return waitUntil([&] {
            for (const QString& line : output().split(u'\n')) {
                if (line.startsWith(prefix)) return true;
            }
            return false;
        });
    }
    // The text field's content as it last reported it.
    QString text() {
        QString last;
        for (const QString& line : output().split(u'\n')) {
            if (line.startsWith(QStringLiteral("text "))) last = line.mid(5);
        }
        return last;
    }

private:
    QProcess process_;
    QString output_;
    bool ready_ = false;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

} // namespace ostrel::test
