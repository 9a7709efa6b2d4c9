#pragma once

#include "settings/Preferences.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace ostrel {

class IconCache;

// The applications whose copies are never saved (the preference ignoredApps): a list of their icons and
// names, a note over the empty list, and buttons that add applications chosen from the installed ones
// and remove the selected one. Every change is stored at once and applies to the next copy.
class IgnoredAppsList final : public QWidget {
    Q_OBJECT

public:
    // Lets the user pick installed applications; empty when cancelled.
    using ChooseApplications = std::function<std::vector<IgnoredApp>(QWidget* parent)>;

    IgnoredAppsList(Preferences& preferences, IconCache& icons, ChooseApplications choose, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QLabel* emptyNote() const { return emptyNote_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* removeButton() const { return remove_; }

    // What "+" does: each chosen application not listed yet is added at the end, in the order chosen,
    // and stored before the next one is looked at.
    void addApps();
    // What "−" does: the selected application leaves the list, and nothing is selected after.
    void removeSelected();

protected:
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void paintButtons();

    Preferences& preferences_;
    IconCache& icons_;
    ChooseApplications choose_;
    Subscription watch_;
    QListWidget* list_;
    QLabel* emptyNote_;
    QToolButton* add_;
    QToolButton* remove_;
};

} // namespace ostrel
