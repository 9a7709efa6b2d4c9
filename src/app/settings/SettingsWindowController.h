#pragma once

#include "shell/ShellWindows.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace ostrel {

// Owns the settings window: built with its view on the first show() and kept for the life of the
// process, so the view and its state survive closing and opening again. The window is titled, closes
// and cannot be resized or minimised; it follows the view's size, so the whole form always shows.
class SettingsWindowController final : public QObject, public SettingsWindow {
    Q_OBJECT

public:
    using MakeView = std::function<std::unique_ptr<QWidget>()>;

    // `makeView` builds the window's content, once.
    explicit SettingsWindowController(MakeView makeView, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Builds the window the first time; every time centres it on the screen under the pointer and brings
    // it to the front, active.
    void show() override;

    // Absent until the first show().
    QWidget* window() const { return window_.get(); }

private:
    MakeView makeView_;
    std::unique_ptr<QWidget> window_;
};

} // namespace ostrel
