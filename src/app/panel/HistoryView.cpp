/*
 * Builds the panel's content and keeps it in step with the model and the preferences. The
 * constructor stacks the search bar, banner, content area and footer, then connects the change
 * signals to three methods that each work out their part afresh from the current state:
 * refreshBanner(), showContent() and showEditing(). Since none of them relies on what was shown
 * before, they may be called at any time and in any order. Access to the clipboard has no signal
 * here, so the owner must call refreshBanner() when it may have changed.
 */
#include "panel/HistoryView.h"

#include "history/HistoryModel.h"
#include "panel/Banner.h"
#include "panel/EmptyState.h"
#include "panel/FooterBar.h"
#include "panel/HistoryList.h"
#include "panel/SearchBar.h"
#include "settings/Preferences.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {
namespace {

// A plain frame draws its line in the WindowText colour, so fading that colour to 12 percent gives
// a faint line that suits a light or a dark palette.
QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.12f);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

} // namespace

// Members are initialised in the order the class declares them, which matters here: `content_`
// must exist before its pages, and `listAndPreview_` before the list inside it. Without a preview,
// an empty widget holds the place of the right-hand pane.
HistoryView::HistoryView(HistoryModel& model, Preferences& preferences, std::function<bool()> accessDenied,
                         std::function<void()> openSettings, QWidget* preview, QWidget* parent)
    : QWidget(parent),
      model_(model),
      preferences_(preferences),
      accessDenied_(std::move(accessDenied)),
      openSettings_(std::move(openSettings)),
      searchBar_(new SearchBar(model, this)),
      banner_(new Banner(this)),
      content_(new QStackedWidget(this)),
      blank_(new QWidget(content_)),
      listAndPreview_(new QWidget(content_)),
      list_(new HistoryList(model, listAndPreview_)),
      preview_(preview ? preview : new QWidget()),
      emptyState_(new EmptyState(content_)),
      footer_(new FooterBar(model, preferences, this)) {
    setObjectName(QStringLiteral("historyView"));
    setFixedSize(800, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchBar_);
    layout->addWidget(banner_);
    layout->addWidget(divider(QFrame::HLine, this));
    // The stretch of 1 gives the content area all the height the other parts leave, so it shrinks
    // when the banner appears.
    layout->addWidget(content_, 1);
    layout->addWidget(divider(QFrame::HLine, this));
    layout->addWidget(footer_);

    auto* columns = new QHBoxLayout(listAndPreview_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    list_->setFixedWidth(330);
    columns->addWidget(list_);
    columns->addWidget(divider(QFrame::VLine, listAndPreview_));
    // The pane may arrive without a parent; from here on the view's widget tree owns and deletes
    // it.
    preview_->setParent(listAndPreview_);
    columns->addWidget(preview_, 1);

    content_->addWidget(blank_);
    content_->addWidget(listAndPreview_);
    content_->addWidget(emptyState_);

    connect(&model_, &HistoryModel::hasLoadedChanged, this, &HistoryView::showContent);
    connect(&model_, &HistoryModel::itemsChanged, this, &HistoryView::showContent);
    connect(&model_, &HistoryModel::queryChanged, this, &HistoryView::showContent);
    connect(&model_, &HistoryModel::filterChanged, this, &HistoryView::showContent);
    connect(&model_, &HistoryModel::isEditingChanged, this, &HistoryView::showEditing);
    connect(&model_, &HistoryModel::focusTokenChanged, this, &HistoryView::focusSearch);
    // The callback captures the view, so the subscription is kept as a member and lasts no longer
    // than the view.
    preferencesObserver_ = preferences_.observe([this](Preferences::Setting setting) {
        if (setting == Preferences::Setting::isPaused || setting == Preferences::Setting::openMethod ||
            setting == Preferences::Setting::shortcut) {
            // The paused state decides the banner, and showContent() hands the current opening
            // hint to the empty state.
            refreshBanner();
            showContent();
        }
    });

    // The signals report only changes, so the state that already holds is shown by hand once.
    refreshBanner();
    showContent();
    showEditing();
    focusSearch();
}

HistoryView::~HistoryView() = default;

void HistoryView::refreshBanner() {
    // The paused state comes first: while it holds, the clipboard access is not even asked about,
    // and only one banner shows.
    if (preferences_.isPaused()) {
        // The button only changes the preference; the observer then calls refreshBanner() again,
        // which takes this banner away.
        banner_->show("pause.circle.fill", QStringLiteral("History is paused. New copies are not saved."),
                      QStringLiteral("Resume"), [this] { preferences_.setPaused(false); });
    } else if (accessDenied_ && accessDenied_()) {
        banner_->show("exclamationmark.triangle.fill",
                      QStringLiteral("Your desktop is blocking Ostrel from reading the clipboard."), QStringLiteral("Open Settings"),
                      [this] {
                          if (openSettings_) openSettings_();
                      });
    } else {
        banner_->hide();
    }
}

void HistoryView::focusSearch() { searchBar_->field()->setFocus(Qt::OtherFocusReason); }

HistoryView::Content HistoryView::content() const {
    if (content_->currentWidget() == listAndPreview_) return Content::list;
    if (content_->currentWidget() == emptyState_) return Content::empty;
    // The blank page, shown before the first load, counts as nothing.
    return Content::nothing;
}

void HistoryView::showContent() {
    // Checked before the items: until the first load the list is empty too, and the empty state
    // would wrongly say that there is no history.
    if (!model_.hasLoaded()) {
        content_->setCurrentWidget(blank_);
    } else if (!model_.items().empty()) {
        content_->setCurrentWidget(listAndPreview_);
    } else {
        // The text is set before the page comes to the front, and again on every change of query
        // or filter, because it depends on both.
        emptyState_->show(model_.query(), model_.filter(), preferences_.openHint());
        content_->setCurrentWidget(emptyState_);
    }
}

void HistoryView::showEditing() {
    const bool editing = model_.isEditing();
    if (editing) {
        // The widget owns its effect and deletes the old one when another or null is set, so a new
        // effect is made each time and none is kept in a member.
        auto* dimming = new QGraphicsOpacityEffect(list_);
        dimming->setOpacity(0.45);
        list_->setGraphicsEffect(dimming);
    } else {
        list_->setGraphicsEffect(nullptr);
    }
    // While an entry is edited, clicks pass by the list and its children, so the mouse cannot
    // change the selection there. Key presses are not affected by this attribute.
    list_->setAttribute(Qt::WA_TransparentForMouseEvents, editing);
}

} // namespace ostrel
