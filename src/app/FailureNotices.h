#pragma once

#include "StoreResult.h"
#include "base/Date.h"
#include "xdg/Notifier.h"

#include <QString>

#include <filesystem>
#include <map>
#include <string>

namespace ostrel {

class Scheduler;

// Says what went wrong where the user sees it, instead of dropping it without a word: a line in the
// log each time, and a desktop notification. A failure to save a copy repeats with every copy, so it
// is notified at most once an hour for each kind of failure; a chosen entry that cannot be pasted is
// told each time, since the user is waiting for it.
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

    // What kind of failure the store's error is: disk full, history not writable, or another.
    static Kind kindOf(const StoreError& error);

private:
    Notifier& notifier_;
    Scheduler& scheduler_;
    std::filesystem::path dataFolder_;
    std::map<Kind, Date> lastNotified_;
};

} // namespace ostrel
