/*
 * Turns the model's state into widgets along two paths. refresh() picks the page and updates the
 * action bar and the facts, which live as long as the pane; refreshContent() deletes the content
 * view and builds a new one. Selection and list changes take only the first path, while a new
 * preview or a change of editing mode takes both. Text typed in the editor goes to the model
 * through a callback, and a changed draft comes back by signal.
 */
#include "panel/preview/PreviewPane.h"

#include "base/Overloaded.h"
#include "history/HistoryModel.h"
#include "panel/preview/ActionBar.h"
#include "panel/preview/ColorPreview.h"
#include "panel/preview/FilesPreview.h"
#include "panel/preview/ImagePreview.h"
#include "panel/preview/LinkPreview.h"
#include "panel/preview/MetadataView.h"
#include "panel/preview/MultiSelectionSummary.h"
#include "panel/preview/PreviewStyle.h"
#include "panel/preview/SingleFilePreview.h"
#include "panel/preview/TextEditorPane.h"
#include "panel/preview/TextPreview.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {


QWidget* unavailableMessage(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("This item can no longer be shown."), parent);
    label->setObjectName(QStringLiteral("unavailable"));
    label->setFont(PreviewStyle::font(12));
    label->setAlignment(Qt::AlignCenter);
    PreviewStyle::makeSecondary(label);
    return label;
}

} // namespace

// The parameter is moved from in the initialiser list, so the body has to use services_. The model
// and the services are held by reference and must outlive the pane.
PreviewPane::PreviewPane(HistoryModel& model, PreviewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    single_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(single_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new ActionBar(model_, single_);
    barLine_ = PreviewStyle::separator(single_);
    // The content area takes all the room between the bar and the facts, also while it is empty.
    contentHost_ = new QWidget(single_);
    contentHost_->setObjectName(QStringLiteral("contentArea"));
    contentArea_ = new QVBoxLayout(contentHost_);
    contentArea_->setContentsMargins(0, 0, 0, 0);
    metadataLine_ = PreviewStyle::separator(single_);
    metadata_ = new MetadataView(services_.icons, single_);
    column->addWidget(bar_);
    column->addWidget(barLine_);
    column->addWidget(contentHost_, 1);
    column->addWidget(metadataLine_);
    column->addWidget(metadata_);
    pages_->addWidget(single_);

    summary_ = new MultiSelectionSummary(model_, pages_);
    pages_->addWidget(summary_);

    // These two signals leave the content view in place, so pinning or reordering entries does not
    // rebuild it; the view is replaced only by the two handlers below.
    connect(&model_, &HistoryModel::selectionChanged, this, &PreviewPane::refresh);
    connect(&model_, &HistoryModel::itemsChanged, this, &PreviewPane::refresh);
    connect(&model_, &HistoryModel::previewChanged, this, [this] {
        refreshContent();
        refresh();
    });
    connect(&model_, &HistoryModel::isEditingChanged, this, [this] {
        refreshContent();
        refresh();
    });
    // editor_ is null while no editor is on screen, and the change is then ignored.
    connect(&model_, &HistoryModel::editDraftChanged, this, [this] {
        if (editor_) editor_->setText(model_.editDraft());
    });
    // Signals report only later changes, so the state the model already has is taken over here.
    refreshContent();
    refresh();
}

PreviewPane::~PreviewPane() = default;

bool PreviewPane::showsSummary() const { return pages_->currentWidget() == summary_; }

void PreviewPane::refresh() {
    const DateTimeText formats = services_.formats();
    // The number of selected ids decides the page: none or one gives the single page, two or more
    // the summary. The early return leaves the single page's widgets as they were, which is
    // harmless because they are all set again once fewer than two are selected.
    if (model_.selection().ids().size() >= 2) {
        pages_->setCurrentWidget(summary_);
        summary_->display(model_.selectedItems(), model_.selectionIsAllPinned(), formats.locale());
        return;
    }
    pages_->setCurrentWidget(single_);
    // Null when there is no entry to show. The bar, both lines and the facts are then hidden, and
    // only the content area remains.
    const ClipItem* item = model_.selectedItem();
    bar_->setVisible(item != nullptr);
    barLine_->setVisible(item != nullptr);
    if (item) bar_->display(*item, model_.isEditing(), model_.canEditSelected());
    // True only with an entry present, which the dereference below relies on. The facts give way
    // to the editor during editing.
    const bool facts = item && !model_.isEditing();
    metadataLine_->setVisible(facts);
    metadata_->setVisible(facts);
    if (facts) metadata_->display(*item, model_.preview(), formats);
}

void PreviewPane::refreshContent() {
    // A preview that changes during editing must not replace the editor, or the user would lose
    // the cursor and focus in mid-typing. When editing has just begun editor_ is still null, so
    // the code goes on and creates it.
    if (model_.isEditing() && editor_) return;
    // Deleting a widget also takes it out of its parent and layout, and deleting null on the first
    // call does nothing. While editing, editor_ points to this same object, so it has to be
    // cleared along with it.
    delete content_;
    editor_ = nullptr;
    content_ = makeContent();
    if (!content_) return;
    contentArea_->addWidget(content_, 1);
    // Shown now rather than from the event loop, so the editor takes the focus at once.
    content_->show();
}

// Editing takes precedence over the preview. The widget returned is a child of contentHost_ and
// lives until refreshContent() deletes it; null means an empty content area. In the editing case
// editor_ is set as well.
QWidget* PreviewPane::makeContent() {
    if (model_.isEditing()) {
        editor_ = new preview::TextEditorPane(model_.editDraft(), [this](std::string text) { model_.setEditDraft(std::move(text)); },
                                              contentHost_);
        return editor_;
    }
    const auto& preview = model_.preview();
    if (!preview) return nullptr;
    // Each handler spells out QWidget* because std::visit needs one return type for all
    // alternatives, and the views are different classes. There is no catch-all, so a new kind of
    // content needs its own handler here.
    return std::visit(
        Overloaded{
            [&](const PreviewContent::Text& text) -> QWidget* {
                return new preview::TextPreview(text.text, text.looksLikeCode, contentHost_);
            },
            [&](const PreviewContent::Link& link) -> QWidget* {
                return new preview::LinkPreview(link.url, services_.desktop, contentHost_);
            },
            [&](const PreviewContent::Color& color) -> QWidget* {
                return new preview::ColorPreview(color.text, color.color, contentHost_);
            },
            [&](const PreviewContent::Image& image) -> QWidget* { return new preview::ImagePreview(image.image, contentHost_); },
            [&](const PreviewContent::Files& files) -> QWidget* {
                // Only a list of exactly one takes the large view, which also makes front() valid;
                // two or more, and an empty list, go to FilesPreview.
                if (files.urls.size() == 1) {
                    return new preview::SingleFilePreview(files.urls.front(), services_.icons, services_.desktop,
                                                          services_.thumbnailer, services_.scheduler, contentHost_);
                }
                return new preview::FilesPreview(files.urls, services_.icons, services_.desktop, contentHost_);
            },
            [&](const PreviewContent::Unavailable&) -> QWidget* { return unavailableMessage(contentHost_); },
        },
        preview->value);
}

} // namespace ostrel
