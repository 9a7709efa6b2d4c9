#pragma once

#include "base/Date.h"
#include "store/StoreResult.h"
#include "xdg/Notifier.h"

#include <QString>

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

class Scheduler;

// Says what went wrong where the user sees it, instead of dropping it without a word: a line in the
// log each time, and a desktop notification. A failure to save a copy repeats with every copy, so it
// is notified at most once an hour for each kind of failure; a chosen entry that cannot be pasted is
// told each time, since the user is waiting for it; pinned entries that leave no room for any other
// are told at most once a day.
class FailureNotices {
public:
    enum class Kind { diskFull, readOnly, otherSave };

    static constexpr std::chrono::hours quietPeriod{1};

    FailureNotices(Notifier& notifier, Scheduler& scheduler, std::filesystem::path dataFolder);

    // A captured copy could not be stored.
    void saveFailed(const StoreError& error);
    // The chosen entry's content is gone from the history's files: nothing was put on the clipboard.
    void contentMissing(const std::string& title);
    // "Free Cached Memory…" freed nothing; `problem` says why, in the user's words. Told each time,
    // since the user asked for it (the memory model has logged it).
    void cachePurgeFailed(const std::string& problem);
    // The pinned entries alone take more than the history's size limit, so the upkeep removes every
    // other entry, new copies included. Logged each time, notified at most once a day.
    void pinnedEntriesFillHistory(std::int64_t pinnedBytes, std::int64_t limit);

    static constexpr std::chrono::hours pinnedQuietPeriod{24};

    // What kind of failure the store's error is: disk full, history not writable, or another.
    static Kind kindOf(const StoreError& error);

private:
    // Whether a notice last given at `last` may be given again now; notes now as its time when it may.
    bool due(std::optional<Date>& last, std::chrono::hours quiet);

    Notifier& notifier_;
    Scheduler& scheduler_;
    std::filesystem::path dataFolder_;
    std::map<Kind, std::optional<Date>> lastNotified_;
    std::optional<Date> pinnedNotified_;
};

} // namespace ostrel
