#pragma once

#include "HeldClipStore.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "history/HistoryModel.h"
#include "keys/EventFlags.h"
#include "locale/DayCalendar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ostrel::test {

// 2024-12-09 12:00 in Berlin, a Monday.
inline const Date monday = dateFromSeconds(1'733'742'000);

inline ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }
inline ClipRepresentation rep(std::string_view type, Bytes data) { return {std::string(type), std::move(data)}; }
inline ClipSnapshot textSnapshot(std::string_view text) { return ClipSnapshot{{{rep(PasteboardType::plainText, text)}}}; }

// Counts the model's change signals by field name ("query", "items", …).
class SignalCounter {
public:
    explicit SignalCounter(HistoryModel& model);
    int operator[](const std::string& field) const;
    // The fields that signalled, with their counts.
    const std::map<std::string, int>& all() const { return counts_; }
    void reset() { counts_.clear(); }

private:
    std::map<std::string, int> counts_;
};

// A history model over a real store in a temporary folder, whose answers wait until the test lets
// them through, with a manual clock in Berlin. Table tests make one per case.
class HistoryWorld {
public:
    HistoryWorld();

    // Entries, stored `minutesAgo` before the clock's time (newest first in the list).
    ClipID add(const ClipSnapshot& snapshot, double minutesAgo = 1);
    ClipID addText(std::string_view text, double minutesAgo = 1) { return add(textSnapshot(text), minutesAgo); }
    ClipID addAt(const ClipSnapshot& snapshot, Date at);
    // Numbered texts "entry 1" … "entry n", the first the newest; their ids in list order.
    std::vector<ClipID> addTexts(int count);
    void pin(ClipID id) { store.setPinned(id, true); }

    // Lets everything that can run now run: due calls, store answers and background work, until
    // nothing is left. The clocks do not move.
    void settle();
    // Settles, lets the preview pause pass and settles again: the focused entry's preview is loaded.
    void settleWithPreview();
    // Opens the panel and lets the first load finish, the first entry's preview included.
    void open();

    std::vector<ClipID> listedIDs() const;
    std::vector<ClipID> selectedIDs() const;
    // Row titles of the loaded list.
    std::vector<std::string> titles() const;
    std::string previewText() const;

    TemporaryDirectory dir;
    ClipStore store;
    HeldClipStore held;
    ManualScheduler clock;
    DayCalendar calendar{"en_GB", "Europe/Berlin"};
    HistoryModel model;
};

class HistoryModelTest : public ::testing::Test, public HistoryWorld {};

} // namespace ostrel::test
