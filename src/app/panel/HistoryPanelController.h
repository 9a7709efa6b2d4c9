#pragma once

#include "panel/HistoryPanelControl.h"
#include "panel/KeyPress.h"
#include "panel/PanelFocus.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ostrel {

class HistoryModel;
class HistoryPanel;
class HistoryView;
class Preferences;

// Owns the history panel for the life of the process: builds it and its content once, opens it on
// the screen that holds the pointer, closes it, and while it is open hands every key-down event of
// the panel to the key map before the panel's views see it. The panel closes when it stops being the
// active window. On X11 the panel becomes the active window, so with a PanelFocus it notes the window
// in front as it opens, before the panel shows (the paste keystroke goes back to it), and as it closes
// gives the activation back to that window, unless another window took it or the settings open next.
// Main thread only.
class HistoryPanelController final : public QObject, public HistoryPanelControl {
    Q_OBJECT

public:
    // Makes the right-hand pane beside the list, given the model and its parent.
    using PreviewFactory = std::function<QWidget*(HistoryModel&, QWidget* parent)>;
    // Told the window noted in front at each opening, before the panel shows.
    using Noted = std::function<void(std::optional<PanelFocus::Window>)>;

    // `accessDenied` tells whether reading the clipboard is denied; it is asked again whenever the
    // panel opens. Without a `preview` factory the pane stays empty. `focus`, when given, must outlive
    // the controller; without it the window manager decides where the activation goes.
    HistoryPanelController(HistoryModel& model, Preferences& preferences, std::function<bool()> accessDenied,
                           PreviewFactory preview = {}, PanelFocus* focus = nullptr, Noted noted = {});
    ~HistoryPanelController() override;

    // Notes the window in front, resets the model for a fresh look, places the panel on the
    // pointer's screen, shows it and makes it active, and installs the key monitor. Nothing when the
    // panel is visible.
    void open() override;
    // Removes the key monitor, gives the activation back to the window noted in front, hides the
    // panel and tells the model. Nothing when it is hidden.
    void close() override { close(true); }
    bool isOpen() const override;
    // How the settings open: called after closing on Ctrl+comma, and by the access banner.
    void setOpenSettings(std::function<void()> callback) override { openSettings_ = std::move(callback); }

    HistoryPanel& panel() const { return *panel_; }
    HistoryView& view() const { return *view_; }
    bool hasKeyMonitor() const { return keyMonitor_ != nullptr; }

    // The key map: carries out what a key means; true when the key is consumed.
    bool handle(const KeyPress& key);

private:
    class KeyMonitor;

    // `giveFocusBack` says whether the window in front before the panel opened should have the
    // activation again: false when the panel lost it to another window, or one of ours opens next.
    void close(bool giveFocusBack);
    void position();
    void installKeyMonitor();
    void removeKeyMonitor();

    HistoryModel& model_;
    PanelFocus* focus_;
    Noted noted_;
    std::optional<PanelFocus::Window> front_;
    std::unique_ptr<HistoryPanel> panel_;
    HistoryView* view_ = nullptr;
    std::unique_ptr<KeyMonitor> keyMonitor_;
    bool closing_ = false;
    std::function<void()> openSettings_ = [] {};
};

} // namespace ostrel
