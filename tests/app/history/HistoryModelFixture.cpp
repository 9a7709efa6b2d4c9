/*
 * Gives the model tests their world: entries go straight into a real store, while the model's own
 * calls pass through held and wait there. Tests call the model, then settle() runs what is due at
 * the present time, and advancing the clock brings on the timed work. The readers turn the model's
 * state into plain values to compare.
 */
#include "HistoryModelFixture.h"

namespace ostrel::test {

SignalCounter::SignalCounter(HistoryModel& model) {
    // The connections have no receiver object and last as long as the model, so this counter must
    // stay in place while the model can signal. The field names are literals, so the captured
    // pointers stay valid.
    const auto count = [this](const char* field) { return [this, field] { ++counts_[field]; }; };
    QObject::connect(&model, &HistoryModel::queryChanged, count("query"));
    QObject::connect(&model, &HistoryModel::filterChanged, count("filter"));
    QObject::connect(&model, &HistoryModel::itemsChanged, count("items"));
    QObject::connect(&model, &HistoryModel::sectionsChanged, count("sections"));
    QObject::connect(&model, &HistoryModel::selectionChanged, count("selection"));
    QObject::connect(&model, &HistoryModel::pendingUndoChanged, count("pendingUndo"));
    QObject::connect(&model, &HistoryModel::previewChanged, count("preview"));
    QObject::connect(&model, &HistoryModel::totalCountChanged, count("totalCount"));
    QObject::connect(&model, &HistoryModel::unpinnedCountChanged, count("unpinnedCount"));
    QObject::connect(&model, &HistoryModel::hasLoadedChanged, count("hasLoaded"));
    QObject::connect(&model, &HistoryModel::focusTokenChanged, count("focusToken"));
    QObject::connect(&model, &HistoryModel::scrollTokenChanged, count("scrollToken"));
    QObject::connect(&model, &HistoryModel::isEditingChanged, count("isEditing"));
    QObject::connect(&model, &HistoryModel::editDraftChanged, count("editDraft"));
    QObject::connect(&model, &HistoryModel::isConfirmingClearAllChanged, count("isConfirmingClearAll"));
    QObject::connect(&model, &HistoryModel::onChooseChanged, count("onChoose"));
}

int SignalCounter::operator[](const std::string& field) const {
    // Uses find() because operator[] on the map would add a zero entry that all() then reports.
    const auto it = counts_.find(field);
    return it == counts_.end() ? 0 : it->second;
}

// The model is declared last, so everything it uses exists before it and outlives it. It gets the
// calendar through a call that reads the member at that moment.
HistoryWorld::HistoryWorld()
    : store(dir.path()), held(store), clock(monday), model(held, clock, [this] { return calendar; }) {}

ClipID HistoryWorld::add(const ClipSnapshot& snapshot, double minutesAgo) {
    return addAt(snapshot, clock.now() - Seconds(minutesAgo * 60));
}

ClipID HistoryWorld::addAt(const ClipSnapshot& snapshot, Date at) {
    const InsertResult result = store.insert(snapshot, std::nullopt, at);
    EXPECT_EQ(result.outcome, InsertResult::Outcome::inserted);
    return result.id;
}

std::vector<ClipID> HistoryWorld::addTexts(int count) {
    std::vector<ClipID> ids;
    for (int i = 1; i <= count; ++i) ids.push_back(addText("entry " + std::to_string(i), i));
    return ids;
}

void HistoryWorld::settle() {
    // Answers are let through one at a time, and due calls run again before the next, so work that
    // one answer makes due is not overtaken by a later answer.
    for (;;) {
        clock.runDue();
        if (held.answerNext()) continue;
        if (clock.runBackgroundWork()) continue;
        return;
    }
}

void HistoryWorld::settleWithPreview() {
    settle();
    // The first settle() must come before this: it lets the reload choose the focused entry and
    // start the pause that this step ends.
    clock.advance(HistoryModel::previewDelay);
    settle();
}

void HistoryWorld::open() {
    model.panelWillOpen();
    settleWithPreview();
}

std::vector<ClipID> HistoryWorld::listedIDs() const {
    std::vector<ClipID> ids;
    for (const ClipItem& item : model.items()) ids.push_back(item.id);
    return ids;
}

std::vector<ClipID> HistoryWorld::selectedIDs() const { return model.selection().ordered(listedIDs()); }

std::vector<std::string> HistoryWorld::titles() const {
    std::vector<std::string> result;
    for (const ClipItem& item : model.items()) result.push_back(item.title);
    return result;
}

std::string HistoryWorld::previewText() const {
    if (!model.preview()) return "(absent)";
    // Plain text comes back bare, so an empty text gives "" and not "(absent)".
    if (const auto* text = std::get_if<PreviewContent::Text>(&model.preview()->value)) return text->text;
    if (const auto* link = std::get_if<PreviewContent::Link>(&model.preview()->value)) return "link " + link->url.string();
    if (const auto* color = std::get_if<PreviewContent::Color>(&model.preview()->value)) return "color " + color->text;
    if (std::holds_alternative<PreviewContent::Image>(model.preview()->value)) return "(image)";
    if (std::holds_alternative<PreviewContent::Files>(model.preview()->value)) return "(files)";
    return "(unavailable)";
}

} // namespace ostrel::test
