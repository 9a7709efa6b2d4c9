#pragma once

#include "base/Date.h"
#include "base/Observers.h"
#include "locale/DateTimeText.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ostrel {

class AppRow;
class CommandRow;
class ConverterModel;
class ConverterView;
class IconCache;
class MemoryModel;
class PressureBadge;
class Preferences;
class Spinner;
class SwapBar;

// What the host of the memory view gives it: its commands, the clock and the date formats.
struct MemoryViewHost {
    std::function<void()> showHistory = [] {};
    std::function<void()> showSettings = [] {};
    // Ends the application ("Quit Ostrel").
    std::function<void()> quitApplication = [] {};
    std::function<Date()> now = &ostrel::now;
    std::function<DateTimeText()> formats = &DateTimeText::current;
};

// The whole content of the status panel, 340 wide: the converter at the top, then the memory check
// (the pressure, swap in use, the applications holding the most memory out of RAM and the button that
// frees cached memory), then the commands: the clipboard history, pausing it, the settings, quitting.
// Files dropped anywhere on it go to the converter. It keeps no data: it shows what the models and
// the preferences hold and calls their operations. Main thread only.
class MemoryView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int waitingHeight = 248;

    MemoryView(MemoryModel& model, ConverterModel& converter, Preferences& preferences, IconCache& icons,
               MemoryViewHost host, QWidget* parent = nullptr);
    ~MemoryView() override;

    // The rows shown, in order.
    std::vector<AppRow*> appRows() const;
    ConverterView* converterView() const { return converterView_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeSummary();
    QWidget* makeCommands();
    void showSummary();
    void showRows();
    // Which of the list's three pages shows: the spinner, the rows, or the line for no swap.
    void showListPage();
    void showFreeCache();
    void showCommands();

    MemoryModel& model_;
    ConverterModel& converter_;
    Preferences& preferences_;
    IconCache& icons_;
    MemoryViewHost host_;

    ConverterView* converterView_;
    PressureBadge* pressureBadge_ = nullptr;
    QLabel* swapText_ = nullptr;
    SwapBar* swapBar_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* waitingPage_ = nullptr;
    QWidget* rowsPage_ = nullptr;
    QWidget* noSwapPage_ = nullptr;
    Spinner* waiting_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::map<std::string, AppRow*> rows_;
    QPushButton* freeCache_ = nullptr;
    Spinner* freeCacheSpinner_ = nullptr;
    QLabel* freeCacheText_ = nullptr;
    CommandRow* historyRow_ = nullptr;
    CommandRow* pauseRow_ = nullptr;
    Subscription preferencesWatch_;
};

} // namespace ostrel
