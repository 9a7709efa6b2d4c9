#pragma once

#include "base/Observers.h"

#include <QWidget>

#include <cstdint>

class QHBoxLayout;
class QPushButton;

namespace ostrel {

class HistoryModel;
class Preferences;

// The bottom strip of the history panel: how many items the history holds, the undo of the latest
// deletion, the clear-all command and its confirmation, and the keys that act on the selection, each
// with what it does: Enter pastes the entry, or, while the preferences do not paste straight into the
// window in front, only copies it.
class FooterBar final : public QWidget {
    Q_OBJECT

public:
    // `preferences` must outlive the strip.
    FooterBar(HistoryModel& model, Preferences& preferences, QWidget* parent = nullptr);

    // "1,204 items" in the user's locale.
    static QString count(std::int64_t n);
    static QString itemCount(std::int64_t n);
    static QString deletedCount(std::int64_t n);
    static QString clearAllQuestion(std::int64_t totalCount, std::int64_t unpinnedCount);

    // What the strip shows, left to right: the texts of its labels and buttons, a key hint as its keys
    // and label ("Ctrl+Backspace Delete"), a symbol as "[symbol]".
    QStringList visibleTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The red wash behind the clear-all question, over the window's colour.
    QColor confirmationBackground() const;

    void rebuild();
    void addConfirmation();
    void addStatus();
    void addHints();
    QPushButton* addButton(const QString& name, const QString& title);

    HistoryModel& model_;
    Preferences& preferences_;
    QHBoxLayout* layout_;
    Subscription preferencesWatch_;
};

} // namespace ostrel
