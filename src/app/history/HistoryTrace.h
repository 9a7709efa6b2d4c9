#pragma once

#include <QObject>

namespace ostrel {

class HistoryModel;

// Writes what the history panel's model has just done to the "ostrel.panel" log at debug level (off
// unless QT_LOGGING_RULES turns it on): a listing landed, a preview was published, Undo was offered,
// clearing all was asked or no longer is. It names no content, only counts, so that someone watching
// a run (or a test driving the real program) can tell when the panel has caught up.
class HistoryTrace final : public QObject {
    Q_OBJECT

public:
    HistoryTrace(const HistoryModel& model, QObject* parent);
};

} // namespace ostrel
