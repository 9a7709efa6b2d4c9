#pragma once

#include "settings/SettingsWindow.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace ostrel {

// Owns the settings window: built with its view on the first show() and kept for the life of the
// process, so the view and its state survive closing and opening again. The window is titled, closes
// and cannot be resized or minimised; it follows the view's size, as far as the usable area of its
// screen (the work area, without the desktop's panels) has room for it and its frame (a 1366 × 768
// screen has not, for the whole form): beyond that the form scrolls. Whenever its size changes, and
// once the window manager's frame is known after it is shown, the window is moved as little as it
// takes to keep it and its frame inside that area.
class SettingsWindowController final : public QObject, public SettingsWindow {
    Q_OBJECT

public:
    using MakeView = std::function<std::unique_ptr<QWidget>()>;

    // The room around the form.
    static constexpr int margin = 20;

    // `makeView` builds the window's content, once.
    explicit SettingsWindowController(MakeView makeView, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Builds the window the first time; every time fits it to the screen under the pointer, centres it
    // there and brings it to the front, active.
    void show() override;

    // Absent until the first show().
    QWidget* window() const { return window_.get(); }
    // What scrolls the form when it is taller than the screen has room for.
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Sizes the window to the form, within the screen it is on (before it shows, the screen under the
    // pointer), and keeps a shown window inside that screen's usable area when it has changed size or
    // its frame has just become known.
    void fit(bool frameJustKnown = false);

    MakeView makeView_;
    std::unique_ptr<QWidget> window_;
    QScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    // Shown, and the window manager's frame not known yet.
    bool awaitingFrame_ = false;
};

} // namespace ostrel
