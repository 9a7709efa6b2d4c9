#pragma once

#include "panel/KeyPress.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace ostrel {

class HistoryModel;
class HistoryPanel;
class HistoryView;
class Preferences;

// Owns the history panel for the life of the process: builds it and its content once, opens it on
// the screen that holds the pointer, closes it, and while it is open hands every key-down event of
// the panel to the key map before the panel's views see it. The panel closes when it stops being the
// active window. Main thread only.
class HistoryPanelController final : public QObject {
    Q_OBJECT

public:
    // Makes the right-hand pane beside the list, given the model and its parent.
    using PreviewFactory = std::function<QWidget*(HistoryModel&, QWidget* parent)>;

    // `accessDenied` tells whether reading the clipboard is denied; it is asked again whenever the
    // panel opens. Without a `preview` factory the pane stays empty.
    HistoryPanelController(HistoryModel& model, Preferences& preferences, std::function<bool()> accessDenied,
                           PreviewFactory preview = {}, QObject* parent = nullptr);
    ~HistoryPanelController() override;

    // Opens the panel when it is hidden, closes it when it is visible.
    void toggle();
    // Resets the model for a fresh look, places the panel on the pointer's screen, shows it and makes
    // it active, and installs the key monitor. Nothing when the panel is visible.
    void open();
    // Removes the key monitor, hides the panel and tells the model. Nothing when it is hidden.
    // `giveFocusBack` says whether the window in front before the panel opened should have the
    // activation again: false when the panel lost it to another window, or one of ours opens next.
    void close(bool giveFocusBack = true);
    bool isOpen() const;

    // How the settings open: called after closing on ⌘, and by the access banner.
    void setOpenSettings(std::function<void()> callback) { openSettings_ = std::move(callback); }
    // Called as the panel closes, before it hides, with what close() was given.
    void setOnClose(std::function<void(bool giveFocusBack)> callback) { onClose_ = std::move(callback); }

    HistoryPanel& panel() const { return *panel_; }
    HistoryView& view() const { return *view_; }
    bool hasKeyMonitor() const { return keyMonitor_ != nullptr; }

    // The key map: carries out what a key means; true when the key is consumed.
    bool handle(const KeyPress& key);

private:
    class KeyMonitor;

    void position();
    void installKeyMonitor();
    void removeKeyMonitor();

    HistoryModel& model_;
    std::unique_ptr<HistoryPanel> panel_;
    HistoryView* view_ = nullptr;
    std::unique_ptr<KeyMonitor> keyMonitor_;
    bool closing_ = false;
    std::function<void()> openSettings_ = [] {};
    std::function<void(bool)> onClose_ = [](bool) {};
};

} // namespace ostrel
