/*
 * Edits the list of ignored applications held in the preferences. The two buttons never touch the
 * list widget's rows directly: they copy the stored vector, change it and store it again, and the
 * observer then calls reload, which rebuilds the rows from the store. The id kept in each row ties
 * it to its stored entry. Colours are derived from the palette, so the icons and the note are
 * painted again when it changes.
 */
#include "settings/IgnoredAppsList.h"

#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "panel/preview/IconCache.h"
#include "settings/FormSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {
namespace {

// The item data slot that holds an application's id, which removal uses to find the stored entry
// behind a row.
constexpr int bundleIDRole = Qt::UserRole;

} // namespace

IgnoredAppsList::IgnoredAppsList(Preferences& preferences, IconCache& icons, ChooseApplications choose, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      icons_(icons),
      choose_(std::move(choose)),
      list_(new QListWidget(this)),
      emptyNote_(new QLabel(QStringLiteral("Password managers are always skipped."), list_)),
      add_(new QToolButton(this)),
      remove_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Never save copies from"), this);
    title->setFont(PanelStyle::font(13));
    layout->addWidget(title);

    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAlternatingRowColors(true);
    list_->setFixedHeight(64);
    list_->setIconSize(QSize(16, 16));
    list_->setAccessibleName(title->text());
    layout->addWidget(list_);
    // The note sits over the empty list, centred.
    auto* overlay = new QVBoxLayout(list_->viewport());
    overlay->addWidget(emptyNote_, 0, Qt::AlignCenter);
    emptyNote_->setFont(PanelStyle::font(12));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (QToolButton* button : {add_, remove_}) {
        button->setAutoRaise(true);
        button->setFixedSize(22, 18);
        buttons->addWidget(button);
    }
    add_->setAccessibleName(QStringLiteral("Add an application"));
    remove_->setAccessibleName(QStringLiteral("Remove the selected application"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(add_, &QToolButton::clicked, this, &IgnoredAppsList::addApps);
    connect(remove_, &QToolButton::clicked, this, &IgnoredAppsList::removeSelected);
    // Removal is offered only while a row is selected.
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!list_->selectedItems().isEmpty()); });
    watch_ = preferences_.observe([this](Preferences::Setting setting) {
        if (setting == Preferences::Setting::ignoredApps) reload();
    });
    paintButtons();
    reload();
}

void IgnoredAppsList::addApps() {
    if (!choose_) return;
    for (const IgnoredApp& chosen : choose_(this)) {
        // The stored list is read afresh for each chosen application, so one that occurs twice in
        // the same choice is found as listed the second time and added once.
        std::vector<IgnoredApp> apps = preferences_.ignoredApps();
        const bool listed = std::any_of(apps.begin(), apps.end(),
                                        [&](const IgnoredApp& app) { return app.bundleID == chosen.bundleID; });
        // An entry without an id is dropped, since the id is what tells entries apart here.
        if (listed || chosen.bundleID.empty()) continue;
        apps.push_back(chosen);
        preferences_.setIgnoredApps(std::move(apps));
    }
}

void IgnoredAppsList::removeSelected() {
    const auto selected = list_->selectedItems();
    // The id is copied out of the item before anything is stored: reload deletes the items, so the
    // pointers in `selected` must not be used after the preference changes.
    const QString selection = selected.isEmpty() ? QString() : selected.front()->data(bundleIDRole).toString();
    std::vector<IgnoredApp> apps = preferences_.ignoredApps();
    if (!selected.isEmpty()) {
        // Matching goes by id and not by row number, so every stored entry with this id is
        // removed, whatever its name. With nothing selected the vector is stored as it was.
        std::erase_if(apps, [&](const IgnoredApp& app) { return QString::fromStdString(app.bundleID) == selection; });
    }
    preferences_.setIgnoredApps(std::move(apps));
    list_->clearSelection();
    remove_->setEnabled(false);
}

void IgnoredAppsList::reload() {
    // Clearing the list would otherwise announce selection changes halfway through the rebuild. As
    // the signal is held back, the remove button is brought up to date by hand at the end.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const IgnoredApp& app : preferences_.ignoredApps()) {
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(QString::fromStdString(app.name), list_);
        item->setData(bundleIDRole, QString::fromStdString(app.bundleID));
        // An application without an icon is still listed, by name alone.
        if (const auto icon = icons_.app(app.bundleID)) item->setIcon(*icon);
    }
    emptyNote_->setVisible(list_->count() == 0);
    remove_->setEnabled(!list_->selectedItems().isEmpty());
}

void IgnoredAppsList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintButtons();
}

void IgnoredAppsList::paintButtons() {
    // The buttons lie on a form row, so their ink is checked against the row background and not
    // the window colour.
    const QColor ink = PanelStyle::legible(PanelStyle::primary(palette()), FormSection::background(palette()),
                                           PanelStyle::symbolTarget);
    add_->setIcon(SymbolIcons::inked("plus", 12, ink));
    remove_->setIcon(SymbolIcons::inked("minus", 12, ink));
    // Only the text colour is replaced; the rest of the note's palette is kept.
    QPalette colours = emptyNote_->palette();
    colours.setColor(QPalette::WindowText, FormSection::secondaryText(palette()));
    emptyNote_->setPalette(colours);
}

} // namespace ostrel
