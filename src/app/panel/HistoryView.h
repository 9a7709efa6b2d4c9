#pragma once

#include "base/Observers.h"

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace ostrel {

class Banner;
class EmptyState;
class FooterBar;
class HistoryList;
class HistoryModel;
class Preferences;
class SearchBar;

// The whole content of the history panel, 800 × 500: the search bar with the filter menu, the warning
// banner when one applies, the list beside the preview of the focused entry (or the empty state, or
// nothing before the first load), and the footer. It reads the model and calls its operations, and
// writes the search text and the filter back into it.
class HistoryView final : public QWidget {
    Q_OBJECT

public:
    // `preview` is the right-hand pane beside the list; the view takes it over.
    HistoryView(HistoryModel& model, Preferences& preferences, std::function<bool()> accessDenied,
                std::function<void()> openSettings, QWidget* preview, QWidget* parent = nullptr);
    ~HistoryView() override;

    // Chooses the banner afresh: the paused state and the clipboard access may have changed.
    void refreshBanner();
    // Gives the search field the keyboard focus.
    void focusSearch();

    SearchBar* searchBar() const { return searchBar_; }
    Banner* banner() const { return banner_; }
    HistoryList* list() const { return list_; }
    QWidget* preview() const { return preview_; }
    EmptyState* emptyState() const { return emptyState_; }
    FooterBar* footer() const { return footer_; }
    // What the content area shows.
    enum class Content { nothing, list, empty };
    Content content() const;

private:
    void showContent();
    void showEditing();

    HistoryModel& model_;
    Preferences& preferences_;
    std::function<bool()> accessDenied_;
    std::function<void()> openSettings_;
    SearchBar* searchBar_;
    Banner* banner_;
    QStackedWidget* content_;
    QWidget* blank_;
    QWidget* listAndPreview_;
    HistoryList* list_;
    QWidget* preview_;
    EmptyState* emptyState_;
    FooterBar* footer_;
    Subscription preferencesObserver_;
};

} // namespace ostrel
