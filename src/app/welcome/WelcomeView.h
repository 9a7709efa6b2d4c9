#pragma once

#include "settings/Preferences.h"
#include "welcome/WelcomeModel.h"
#include "welcome/WelcomeTexts.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ostrel {

// What the welcome window shows: where the program lives, its three tools, the one permission it needs
// (input access) and, by the flow's step, a line about the permission and the buttons: "Not Now" and
// "Allow Input Access…" while explaining, "Not Now" and "Open Settings" while waiting, "Done" once
// granted. Return presses the last button; Escape presses "Not Now" where there is one.
class WelcomeView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> allow;
        std::function<void()> openSystemSettings;
        std::function<void()> close;
    };

    // `icon` is the program's, for the header; `trayIcon` the tray's, for the first row. The texts
    // follow how the history opens and whether pasting is on, as `preferences` say.
    WelcomeView(WelcomeModel& model, Preferences& preferences, QIcon icon, QIcon trayIcon, Actions actions,
                QWidget* parent = nullptr);

    QLabel* historyText() const { return historyText_; }
    QLabel* accessText() const { return accessText_; }
    QLabel* watchesText() const { return watchesText_; }
    QLabel* stateText() const { return stateText_; }
    // The picture of the row that says where the tray icon is.
    QLabel* trayMark() const { return trayMark_; }
    QProgressBar* spinner() const { return spinner_; }
    QPushButton* notNowButton() const { return notNow_; }
    QPushButton* allowButton() const { return allow_; }
    QPushButton* openSettingsButton() const { return openSettings_; }
    QPushButton* doneButton() const { return done_; }
    // The button Return presses in this step.
    QPushButton* defaultButton() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* header(const QIcon& icon);
    QWidget* row(const QString& title, QWidget* text, QLabel* mark);
    QLabel* symbolMark(const char* symbol);
    QLabel* secondaryLabel(const QString& text);
    QWidget* footer();
    void refresh();
    void paint();

    WelcomeModel& model_;
    Preferences& preferences_;
    Subscription preferencesWatch_;
    // The step and choices the texts show: the model tells of every permission check, mostly without a
    // change.
    std::optional<std::pair<WelcomeFlow::Step, WelcomeChoices>> shown_;
    QIcon trayIcon_;
    Actions actions_;
    std::vector<std::pair<QLabel*, const char*>> symbolMarks_;
    std::vector<QLabel*> secondaryLabels_;
    QLabel* trayMark_ = nullptr;
    QWidget* divider_ = nullptr;
    QLabel* historyText_ = nullptr;
    QLabel* accessText_ = nullptr;
    QLabel* watchesText_ = nullptr;
    QLabel* stateSymbol_ = nullptr;
    QLabel* stateText_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* notNow_ = nullptr;
    QPushButton* allow_ = nullptr;
    QPushButton* openSettings_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace ostrel
