/*
 * Builds a button with a menu of checkable entries, one for each filter, and keeps both in step
 * with the model. Control goes one way round: an entry sets the model's filter, and the model's
 * signal then updates the label and the check mark. A change made elsewhere takes the same path
 * back.
 */
#include "panel/FilterMenu.h"

#include "history/HistoryModel.h"
#include "panel/FilterTitles.h"
#include "panel/KeyLabels.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QActionGroup>
#include <QMenu>

namespace ostrel {

FilterMenu::FilterMenu(HistoryModel& model, QWidget* parent) : QToolButton(parent), model_(model) {
    setObjectName(QStringLiteral("filterMenu"));
    setToolTip(KeyLabels::tooltip(QStringLiteral("Filter by type"), KeyModifiers::none(), KeyText::tab));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(PanelStyle::font(11));
    // Opening the filter by mouse leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid rgba(0, 0, 0, 40); border-radius: 5px; padding: 2px 8px; }"
                                 "QToolButton:pressed { background: rgba(0, 0, 0, 20); }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));

    auto* menu = new QMenu(this);
    menu->setToolTipsVisible(false);
    auto* group = new QActionGroup(menu);
    // Checking one entry unchecks the others, so showFilter() only has to check the current one.
    group->setExclusive(true);
    for (std::size_t i = 0; i < allClipFilters.size(); ++i) {
        const ClipFilter filter = allClipFilters[i];
        QAction* entry = menu->addAction(SymbolIcons::inked(filterSymbol(filter), 16, menu->palette().color(QPalette::Text)),
                                         filterTitle(filter));
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, filter] { model_.setFilter(filter); });
        // Stored at the filter's own place in allClipFilters, which action() relies on to find it
        // again.
        actions_[i] = entry;
    }
    setMenu(menu);

    connect(&model_, &HistoryModel::filterChanged, this, &FilterMenu::showFilter);
    // Sets the first label and check mark, since the signal reports only later changes.
    showFilter();
}

QAction* FilterMenu::action(ClipFilter filter) const {
    for (std::size_t i = 0; i < allClipFilters.size(); ++i) {
        if (allClipFilters[i] == filter) return actions_[i];
    }
    return nullptr;
}

void FilterMenu::showFilter() {
    setText(filterTitle(model_.filter()));
    // setChecked() does not emit triggered(), so following the model does not set its filter
    // again.
    if (QAction* current = action(model_.filter())) current->setChecked(true);
}

} // namespace ostrel
