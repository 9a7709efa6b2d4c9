#pragma once

#include "clip/SourceApp.h"
#include "settings/ApplicationOffers.h"
#include "settings/IgnoredApp.h"

#include <QCollator>
#include <QDialog>
#include <QIcon>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ostrel {

class AppWindows;
class ClipStoreActor;
class DesktopFileIndex;
class IconCache;
class Scheduler;

// Picks applications for the ignored list: those the desktop's menus list, those the history records
// copies from and those with a window open now, by name with their icons, filtered by what is typed;
// several can be chosen, and "Choose Program…" adds any program file. Each is named as capture names
// the application a copy came from (ApplicationOffers); this program is never offered. What it lists
// is read in the background, the history through the store's own thread.
class ApplicationChooser final : public QDialog {
    Q_OBJECT

public:
    // Reads the history's sources off the main thread and calls `done` with them on it, also with
    // none when they cannot be read; nothing once `receiver` is gone.
    using HistorySources =
        std::function<void(QObject* receiver, std::function<void(std::vector<SourceApp>)> done)>;
    // Asks the user for a program file; absent when cancelled.
    using ChooseProgram = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    // Everything must outlive the dialog; `windows` is used on the scheduler's background thread only.
    struct Services {
        const DesktopFileIndex& index;
        IconCache& icons;
        Scheduler& scheduler;
        AppWindows& windows;
        HistorySources historySources;
        ChooseProgram chooseProgram;
        // $XDG_CURRENT_DESKTOP and $PATH.
        std::string currentDesktops;
        std::string searchPath;
    };

    explicit ApplicationChooser(Services services, QWidget* parent = nullptr);

    // The applications chosen, in list order.
    std::vector<IgnoredApp> chosen() const;

    QLineEdit* filter() const { return filter_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* programButton() const { return program_; }
    // Says why a chosen file cannot be added; hidden otherwise.
    QLabel* problem() const { return problem_; }

    // What "Choose Program…" does: asks for a program file and, once it is named, lists it (unless it
    // is) and selects it beside what is selected. A file that is no program is refused with a line that
    // says so; this program itself is not added.
    void chooseProgram();

    // Runs the dialog; the applications chosen, or none when it was cancelled.
    static std::vector<IgnoredApp> choose(Services services, QWidget* parent);

    // The history's sources as the store's thread reads them; none without a store.
    static HistorySources historySourcesOf(ClipStoreActor* store);
    // A file dialog for one program file, opening on /usr/bin.
    static std::optional<std::filesystem::path> askForProgram(QWidget* parent);

signals:
    // Everything is listed.
    void loaded();
    // A chosen program has been named and selected, or refused.
    void programNamed();

private:
    void fillWhenRead();
    // Lists the application at its place in the order of names.
    QListWidgetItem* insert(const IgnoredApp& app);
    void applyFilter();

    Services services_;
    // Rows without an icon of their own get this blank one, so that every row has the same height
    // and its name the same indent.
    QIcon noIcon_;
    QCollator collator_;  // the rows' order: by name, whatever the case
    QLineEdit* filter_;
    QListWidget* list_;
    QLabel* problem_;
    QPushButton* add_ = nullptr;
    QPushButton* program_ = nullptr;
    // What the background read gave, kept for naming programs.
    std::optional<std::vector<DesktopEntry>> installed_;
    std::vector<OpenApplication> open_;
    std::optional<std::vector<SourceApp>> history_;
};

} // namespace ostrel
