/*
 * Builds the five sections once, stacks them in a column and keeps one of them visible. The
 * model's change signals and two settings lead to the same refresh(), which reads the phase
 * afresh, fills its section, shows it and hides the rest. Control runs the other way through the
 * buttons, whose clicks call the model and don't touch the sections directly. The view holds the
 * model by reference, so the model must outlive it.
 */
#include "converter/ConverterView.h"

#include "converter/ConverterHeader.h"
#include "converter/ConverterModel.h"
#include "converter/ConverterSections.h"
#include "converter/DropZone.h"
#include "converter/PickedSection.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

ConverterView::ConverterView(ConverterModel& model, Preferences& preferences, QWidget* parent)
    : QWidget(parent), model_(model), dropZone_(new DropZone(this)), picked_(new PickedSection(model, preferences, this)),
      working_(new WorkingSection(this)), finished_(new FinishedSection(this)), message_(new MessageSection(this)),
      returnKey_(new QShortcut(QKeySequence(Qt::Key_Return), this)),
      enterKey_(new QShortcut(QKeySequence(Qt::Key_Enter), this)) {
    setObjectName(QStringLiteral("converterView"));
    setAccessibleName(QStringLiteral("Converter"));
    auto* column = new QVBoxLayout(this);
    // With a panelWidth of 340 the sections get 340 - 2 * 16 = 308 pixels. Hidden sections take no
    // room in a box layout, so the column is only as tall as the shown one.
    column->setContentsMargins(sideInset, edgeInset, sideInset, edgeInset);
    column->setSpacing(0);
    for (QWidget* section : std::initializer_list<QWidget*>{dropZone_, picked_, working_, finished_, message_}) {
        column->addWidget(section);
    }

    connect(dropZone_->chooseButton(), &QPushButton::clicked, this, [this] { model_.chooseFiles(); });
    connect(working_->cancelButton(), &QPushButton::clicked, this, [this] { model_.cancel(); });
    connect(finished_->showButton(), &QPushButton::clicked, this, [this] { model_.showInFileManager(); });
    connect(finished_->copyButton(), &QPushButton::clicked, this, [this] { model_.copy(); });
    connect(finished_->clearButton(), &QToolButton::clicked, this, [this] { model_.clear(); });
    connect(message_->clearButton(), &QToolButton::clicked, this, [this] { model_.clear(); });
    // Enter anywhere in the window converts with the chosen offer, as the default button of a
    // dialog would; the keys are left to others while there is nothing to convert.
    for (QShortcut* key : {returnKey_, enterKey_}) {
        key->setContext(Qt::WindowShortcut);
        // Going through click() keeps the button's own state in force: a disabled button ignores
        // it.
        connect(key, &QShortcut::activated, picked_->convertButton(), &QPushButton::click);
    }

    // The list deduces a single type, so its signals must share one signature; a signal with other
    // arguments needs a connect of its own.
    for (const auto changed : {&ConverterModel::phaseChanged, &ConverterModel::selectionChanged,
                               &ConverterModel::offersChanged, &ConverterModel::copiedChanged,
                               &ConverterModel::chosenChanged, &ConverterModel::thumbnailChanged,
                               &ConverterModel::thumbnailIsPhotoChanged, &ConverterModel::runningOfferChanged,
                               &ConverterModel::showsLoadingHintChanged, &ConverterModel::isDropTargetedChanged}) {
        connect(&model_, changed, this, &ConverterView::refresh);
    }
    preferencesWatch_ = preferences.observe([this](Preferences::Setting setting) {
        if (setting == Preferences::Setting::svgScale || setting == Preferences::Setting::converterQuality) refresh();
    });
    // No section has been hidden before this first call, so without it all five would appear
    // together.
    refresh();
}

QSize ConverterView::sizeHint() const {
    return {panelWidth, heightForWidth(panelWidth)};
}

void ConverterView::refresh() {
    const ConverterPhase& phase = model_.phase();
    // Read before any section is hidden, because Qt takes the focus off a widget that disappears
    // and hadFocus would then come out false.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && isAncestorOf(focused);
    QWidget* shown = nullptr;
    QWidget* focusTarget = nullptr;
    bool newControls = false;

    if (phase.is<ConverterPhase::Idle>()) {
        // The zone is updated only while idle; a highlight left from before another phase is
        // corrected here on the way back, before the zone is shown.
        dropZone_->setTargeted(model_.isDropTargeted());
        shown = dropZone_;
        focusTarget = dropZone_->chooseButton();
    } else if (phase.is<ConverterPhase::Picked>()) {
        // The result tells whether the controls were replaced, which moves the focus below even
        // though the section stays the same.
        newControls = picked_->refresh();
        shown = picked_;
        focusTarget = picked_->firstControl();
    } else if (const auto* working = phase.as<ConverterPhase::Working>()) {
        working_->setProgress(working->done, working->total, model_.runningOffer());
        shown = working_;
        focusTarget = working_->cancelButton();
    } else if (const auto* finished = phase.as<ConverterPhase::Finished>()) {
        finished_->setOutcome(finished->outcome, model_.summary(finished->outcome),
                              model_.failureLine(finished->outcome), model_.copied());
        shown = finished_;
        // Asked relative to finished_, which may itself still be hidden here; plain isVisible()
        // would then be false and pass over the copy button. It must follow setOutcome(), which
        // receives the copied state.
        focusTarget = finished_->copyButton()->isVisibleTo(finished_) && finished_->copyButton()->isEnabled()
                          ? static_cast<QWidget*>(finished_->copyButton())
                          : finished_->clearButton();
    } else if (const auto* message = phase.as<ConverterPhase::Message>()) {
        message_->setText(message->text);
        shown = message_;
        focusTarget = message_->clearButton();
    }

    // Must come before the loop changes visibility. Being relative to this view, it also works
    // while the panel is closed. A new phase needs its own branch above, since shown is
    // dereferenced here.
    const bool sectionChanged = !shown->isVisibleTo(this);
    for (QWidget* section : std::initializer_list<QWidget*>{dropZone_, picked_, working_, finished_, message_}) {
        section->setVisible(section == shown);
    }
    // Both tests count: an offer that is still chosen during a run or after it must not let Enter
    // start another.
    const bool canConvert = shown == picked_ && model_.chosen().has_value();
    returnKey_->setEnabled(canConvert);
    enterKey_->setEnabled(canConvert);
    // Keyboard focus that was in the converter follows it into the section it now shows, and to the
    // first offer when the offers arrive.
    if (hadFocus && (sectionChanged || newControls || !focused->isVisible())) focusTarget->setFocus(Qt::OtherFocusReason);
}

} // namespace ostrel
