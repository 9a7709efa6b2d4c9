/*
 * Connects four change signals of the history model to debug log lines, reading the model's state
 * when the signal fires. A cleared preview or undo offer logs nothing.
 */
#include "history/HistoryTrace.h"

#include "LogCategories.h"
#include "history/HistoryModel.h"

namespace ostrel {

HistoryTrace::HistoryTrace(const HistoryModel& model, QObject* parent) : QObject(parent) {
    // The lambdas outlive this constructor, so they capture a pointer by value. The trace is their
    // context object, so destroying it ends the connections.
    const HistoryModel* watched = &model;
    connect(watched, &HistoryModel::sectionsChanged, this,
            [watched] { qCDebug(logPanel, "listed %zu entries", watched->items().size()); });
    connect(watched, &HistoryModel::previewChanged, this, [watched] {
        if (watched->preview()) qCDebug(logPanel, "preview shown");
    });
    connect(watched, &HistoryModel::pendingUndoChanged, this, [watched] {
        if (const auto& undo = watched->pendingUndo()) qCDebug(logPanel, "undo offered for %lld entries", static_cast<long long>(undo->count));
    });
    connect(watched, &HistoryModel::isConfirmingClearAllChanged, this, [watched] {
        qCDebug(logPanel, watched->isConfirmingClearAll() ? "clearing all asked" : "clearing all no longer asked");
    });
}

} // namespace ostrel
