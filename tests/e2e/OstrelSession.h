#pragma once

// Runs the real ostrel binary as a user would, against a private history: XDG_DATA_HOME,
// XDG_CONFIG_HOME, XDG_RUNTIME_DIR and XDG_DATA_DIRS point into a temporary folder. The history is
// read back with SQLite directly. Needs OSTREL_BINARY and OSTREL_CLIPBOARD_OWNER.

#include "ClipboardOwnerProcess.h"
#include "TemporaryDirectory.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// One row of the history as the tests look at it.
struct HistoryRow {
    std::int64_t id = 0;
    std::string kind;
    std::string title;
    std::int64_t copyCount = 0;
    std::int64_t fileCount = 0;
    std::optional<std::string> sourceBundle;
    std::optional<std::string> sourceName;
    std::optional<std::int64_t> imageWidth;
    std::optional<std::int64_t> imageHeight;
    std::vector<std::string> types; // of every representation, in item and position order
    std::vector<std::string> data;  // their bytes as stored in the database (empty for blob files)
};

class OstrelSession {
public:
    OstrelSession() {
        for (const char* folder : {"data", "config", "run", "share/applications"}) {
            std::filesystem::create_directories(home_ / folder);
        }
        std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
        // The desktop's file types, as in any session; its applications stay out.
        std::error_code noMimeDatabase;
        std::filesystem::create_directory_symlink("/usr/share/mime", home_ / "share/mime", noMimeDatabase);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("XDG_DATA_HOME", path("data"));
        environment_.insert("XDG_CONFIG_HOME", path("config"));
        environment_.insert("XDG_RUNTIME_DIR", path("run"));
        environment_.insert("XDG_DATA_DIRS", path("share"));
        // The panel says on standard error when it has caught up (HistoryTrace).
        environment_.insert("QT_LOGGING_RULES", "ostrel.panel.debug=true");
        // A user who has seen the welcome window: it opens only at the first launch.
        std::filesystem::create_directories(home_ / "config/Ostrel");
        std::ofstream(settingsFile()) << "[General]\nwelcomed=true\n";
    }

    std::filesystem::path settingsFile() const { return home_ / "config/Ostrel/Ostrel.conf"; }
    // The next launch is the user's first.
    void forgetWelcome() { std::filesystem::remove(settingsFile()); }

    ~OstrelSession() {
        owner_.reset();
        stop();
    }

    QString path(const std::string& relative) const { return QString::fromStdString((home_ / relative).string()); }
    std::filesystem::path historyFile() const { return home_ / "data/Ostrel/history.sqlite"; }
    QProcessEnvironment& environment() { return environment_; }
    QProcess& process() { return ostrel_; }

    // Installs an application's desktop file where the program looks for them.
    void installDesktopFile(const std::string& id, const std::string& body) {
        std::ofstream(home_ / ("share/applications/" + id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nExec=true\n" << body;
    }

    void start(const QStringList& arguments = {}) {
        ostrel_.setProcessEnvironment(environment_);
        ostrel_.start(QStringLiteral(OSTREL_BINARY), arguments);
        ASSERT_TRUE(ostrel_.waitForStarted(10'000));
    }

    // Starts the program and waits until a copy is captured, so that the test's copies count. The
    // history is not opened before the program reads a copy: by then it has opened the store, and a
    // reader at the wrong moment would keep it from setting the database up.
    void startCapturing(const QStringList& arguments = {}) {
        start(arguments);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::string probe = "probe " + std::to_string(attempt);
            if (copy({"--target", QString::fromStdString("UTF8_STRING=" + probe)}).wasAskedFor("UTF8_STRING", 1500)) {
                if (waitForRow(probe)) return;
            }
            ASSERT_EQ(ostrel_.state(), QProcess::Running) << errors();
        }
        FAIL() << "ostrel never captured a copy: " << errors();
    }

    void stop() {
        if (ostrel_.state() == QProcess::NotRunning) return;
        ostrel_.terminate();
        if (!ostrel_.waitForFinished(10'000)) ostrel_.kill();
        ostrel_.waitForFinished(5'000);
    }

    std::string errors() { return (stderr_ += ostrel_.readAllStandardError()).toStdString(); }

    // The program's threads: name, and how often each has gone to sleep waiting for something (which
    // it does once after every wake-up) and been put off the processor.
    struct ThreadSwitches {
        std::string name;
        std::int64_t voluntary = 0;
        std::int64_t involuntary = 0;
    };
    std::map<int, ThreadSwitches> threadSwitches() const {
        std::map<int, ThreadSwitches> result;
        const std::filesystem::path tasks = "/proc/" + std::to_string(ostrel_.processId()) + "/task";
        std::error_code ignored;
        for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
            ThreadSwitches entry;
            std::ifstream(task.path() / "comm") >> entry.name;
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) entry.voluntary = std::stoll(line.substr(24));
                if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) entry.involuntary = std::stoll(line.substr(27));
            }
            result[std::stoi(task.path().filename().string())] = entry;
        }
        return result;
    }

    // How many lines of the panel's trace so far begin with `event` ("listed", "undo offered", …).
    int traced(const std::string& event) {
        const std::string all = errors();
        const std::string needle = "ostrel.panel: " + event;
        int count = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++count;
        return count;
    }

    // Another application copies: an owner of the clipboard with these options (see ClipboardOwner.cpp).
    // It stays the owner until the next copy.
    ClipboardOwnerProcess& copy(const QStringList& arguments) {
        owner_.reset();
        owner_ = std::make_unique<ClipboardOwnerProcess>(arguments);
        EXPECT_TRUE(owner_->ready());
        return *owner_;
    }

    std::vector<HistoryRow> rows() const {
        std::vector<HistoryRow> result;
        if (!std::filesystem::exists(historyFile())) return result;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(historyFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return result;
        }
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* items = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT id, kind, title, copy_count, file_count, source_bundle, source_name, img_w, img_h "
                           "FROM items ORDER BY id",
                           -1, &items, nullptr);
        while (items != nullptr && sqlite3_step(items) == SQLITE_ROW) {
            HistoryRow row;
            row.id = sqlite3_column_int64(items, 0);
            row.kind = text(items, 1).value_or("");
            row.title = text(items, 2).value_or("");
            row.copyCount = sqlite3_column_int64(items, 3);
            row.fileCount = sqlite3_column_int64(items, 4);
            row.sourceBundle = text(items, 5);
            row.sourceName = text(items, 6);
            row.imageWidth = integer(items, 7);
            row.imageHeight = integer(items, 8);
            result.push_back(std::move(row));
        }
        sqlite3_finalize(items);
        for (auto& row : result) {
            sqlite3_stmt* reps = nullptr;
            sqlite3_prepare_v2(db, "SELECT type, data FROM reps WHERE item_id = ? ORDER BY item_index, position", -1,
                               &reps, nullptr);
            sqlite3_bind_int64(reps, 1, row.id);
            while (reps != nullptr && sqlite3_step(reps) == SQLITE_ROW) {
                row.types.push_back(text(reps, 0).value_or(""));
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(reps, 1));
                row.data.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(reps, 1)));
            }
            sqlite3_finalize(reps);
        }
        sqlite3_close(db);
        return result;
    }

    std::optional<HistoryRow> row(const std::string& title) const {
        for (auto& r : rows()) {
            if (r.title == title) return r;
        }
        return std::nullopt;
    }

    std::optional<HistoryRow> waitForRow(const std::string& title, int timeoutMs = 10'000) {
        std::optional<HistoryRow> found;
        eventually([&] { return (found = row(title)).has_value(); }, timeoutMs);
        return found;
    }

    // The program's resident memory in KiB, from /proc.
    std::int64_t residentKiB() const {
        std::ifstream status("/proc/" + std::to_string(ostrel_.processId()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
        }
        return -1;
    }

private:
    static std::optional<std::string> text(sqlite3_stmt* statement, int column) {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    static std::optional<std::int64_t> integer(sqlite3_stmt* statement, int column) {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(statement, column);
    }

    TemporaryDirectory home_;
    QProcessEnvironment environment_;
    QProcess ostrel_;
    QByteArray stderr_;
    std::unique_ptr<ClipboardOwnerProcess> owner_;
};

} // namespace ostrel::test
