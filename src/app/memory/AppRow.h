#pragma once

#include "base/Date.h"
#include "memory/MemoryRow.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace ostrel {

class DateTimeText;
class IdleBadge;
class Spinner;
namespace preview {
class ElidedLabel;
}

// One entry of the memory list: the icon, the label, a subtitle with the total memory and the age or
// an idle badge, and what it holds out of RAM. Under the pointer it offers to relaunch (a running
// application) and to quit it (or to stop a process); either first asks inside the row, with "Cancel"
// and a confirm button, until the user answers. A relaunch under way shows a spinner instead.
class AppRow final : public QWidget {
    Q_OBJECT

public:
    enum class Action { relaunch, quit };

    static constexpr int rowHeight = 38;
    static constexpr int sideInset = 16;

    // What the row shows now and what its confirmations call.
    struct Content {
        MemoryRow row;
        bool isRelaunching = false;
        QIcon icon; // the application's; null for the terminal symbol
        std::function<void()> relaunch = [] {};
        std::function<void()> quit = [] {};
    };

    explicit AppRow(QWidget* parent = nullptr);

    // Shows new values, keeping the hover and the confirmation. `now` and `formats` make the ages and
    // the idle badge's date.
    void setContent(Content content, Date now, const DateTimeText& formats);

    bool isHovering() const { return hovering_; }
    const std::optional<Action>& confirming() const { return confirming_; }
    const MemoryRow& row() const { return content_.row; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showQuestion();
    void confirm(std::optional<Action> action);
    void refresh();

    Content content_;
    bool hovering_ = false;
    std::optional<Action> confirming_;

    QLabel* icon_;
    QWidget* normal_;
    preview::ElidedLabel* title_;
    IdleBadge* idleBadge_;
    preview::ElidedLabel* subtitle_;
    Spinner* spinner_;
    QToolButton* relaunchButton_;
    QToolButton* quitButton_;
    QLabel* memory_;
    QWidget* confirmation_;
    QLabel* question_;
    QPushButton* cancelButton_;
    QPushButton* confirmButton_;
};

} // namespace ostrel
