#pragma once

#include "settings/IgnoredApp.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ostrel {

class DesktopFileIndex;
class IconCache;
class Scheduler;

// Picks installed applications for the ignored list: every visible application of the desktop files,
// by name with its icon, filtered by what is typed; several can be chosen. Each is named by its
// desktop-file id through AppIdentity, as capture names the application a copy came from. The desktop
// files are read in the background.
class ApplicationChooser final : public QDialog {
    Q_OBJECT

public:
    ApplicationChooser(const DesktopFileIndex& index, IconCache& icons, Scheduler& scheduler, QWidget* parent = nullptr);

    // The applications chosen, in list order.
    std::vector<IgnoredApp> chosen() const;

    QLineEdit* filter() const { return filter_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }

    // Runs the dialog; the applications chosen, or none when it was cancelled.
    static std::vector<IgnoredApp> choose(const DesktopFileIndex& index, IconCache& icons, Scheduler& scheduler,
                                          QWidget* parent);

signals:
    // The installed applications are listed.
    void loaded();

private:
    void fill(std::vector<IgnoredApp> apps);
    void applyFilter();

    IconCache& icons_;
    QLineEdit* filter_;
    QListWidget* list_;
    QPushButton* add_;
};

} // namespace ostrel
