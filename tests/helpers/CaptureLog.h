/*
 * Collects log lines in a static list by replacing Qt's message handler for the life of one
 * object, and turns the capture category's debug output on meanwhile. The handler may be called
 * from several threads, so the list is read and written under one mutex. The list is shared by all
 * instances and emptied when one is constructed.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ostrel::test {

// The clipboard capture's debug messages (ostrel.capture), kept while this lives, whichever thread
// logs them.
class CaptureLog {
public:
    CaptureLog() {
        {
            const std::lock_guard lock(mutex());
            lines().clear();
        }
        previous_ = qInstallMessageHandler(&CaptureLog::keep);
        QLoggingCategory::setFilterRules(QStringLiteral("ostrel.capture.debug=true"));
    }
    ~CaptureLog() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
    }
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    // A message that is `line` exactly.
    bool has(const QString& line) const {
        const std::lock_guard lock(mutex());
        return std::find(lines().begin(), lines().end(), line) != lines().end();
    }
    // A message that holds `text`.
    bool says(const QString& text) const {
        const std::lock_guard lock(mutex());
        return std::any_of(lines().begin(), lines().end(), [&](const QString& line) { return line.contains(text); });
    }

private:
    // Static because Qt takes a plain function as handler, which has no object to reach.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<QString>& lines() {
        static std::vector<QString> kept;
        return kept;
    }
    // Keeps messages of every category and type, and doesn't pass them on to the previous handler.
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        const std::lock_guard lock(mutex());
        lines().push_back(message);
    }

    QtMessageHandler previous_ = nullptr;
};

} // namespace ostrel::test
