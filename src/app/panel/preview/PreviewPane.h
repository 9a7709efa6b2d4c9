#pragma once

#include "panel/preview/PreviewServices.h"

#include <QWidget>

class QFrame;
class QStackedWidget;
class QVBoxLayout;

namespace ostrel {

class ActionBar;
class HistoryModel;
class MetadataView;
class MultiSelectionSummary;

namespace preview {
class TextEditorPane;
}

// The right-hand half of the history panel. For one focused entry: the action bar, the entry's
// content (or the editor while it is being edited) and the table of its facts; for two or more
// selected entries, a summary with the actions that apply to all of them. It keeps no state of its
// own: it follows the model's change signals and its buttons call the model.
class PreviewPane final : public QWidget {
    Q_OBJECT

public:
    PreviewPane(HistoryModel& model, PreviewServices services, QWidget* parent = nullptr);
    ~PreviewPane() override;

    // What is on screen, for the panel's tests: the content view (null when the content area is
    // empty), and the three parts around it.
    QWidget* content() const { return content_; }
    ActionBar* actionBar() const { return bar_; }
    MetadataView* metadata() const { return metadata_; }
    MultiSelectionSummary* summary() const { return summary_; }
    bool showsSummary() const;

private:
    void refresh();
    void refreshContent();
    QWidget* makeContent();

    HistoryModel& model_;
    PreviewServices services_;
    QStackedWidget* pages_;
    QWidget* single_;
    ActionBar* bar_;
    QFrame* barLine_;
    QWidget* contentHost_;
    QVBoxLayout* contentArea_;
    QWidget* content_ = nullptr;
    preview::TextEditorPane* editor_ = nullptr;
    QFrame* metadataLine_;
    MetadataView* metadata_;
    MultiSelectionSummary* summary_;
};

} // namespace ostrel
