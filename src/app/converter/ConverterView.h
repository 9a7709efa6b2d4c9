#pragma once

#include "base/Observers.h"

#include <QWidget>

class QShortcut;

namespace ostrel {

class ConverterModel;
class DropZone;
class FinishedSection;
class MessageSection;
class PickedSection;
class Preferences;
class WorkingSection;

// The converter's part of the status panel: one of five sections, as the model's phase says: the
// drop zone, the picked files with their offers and options, a run's progress, a finished run's
// summary, or a message. It keeps no state of its own: it shows what the model and the two converter
// settings hold, and every control calls the model or assigns one of those settings. Enter runs the
// chosen offer, as "Convert" does. Main thread only.
class ConverterView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int sideInset = 16;
    static constexpr int edgeInset = 12;

    ConverterView(ConverterModel& model, Preferences& preferences, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    DropZone* dropZone() const { return dropZone_; }
    PickedSection* pickedSection() const { return picked_; }
    WorkingSection* workingSection() const { return working_; }
    FinishedSection* finishedSection() const { return finished_; }
    MessageSection* messageSection() const { return message_; }

private:
    // Shows the section of the model's phase with the model's values.
    void refresh();

    ConverterModel& model_;
    DropZone* dropZone_;
    PickedSection* picked_;
    WorkingSection* working_;
    FinishedSection* finished_;
    MessageSection* message_;
    QShortcut* returnKey_;
    QShortcut* enterKey_;
    Subscription preferencesWatch_;
};

} // namespace ostrel
