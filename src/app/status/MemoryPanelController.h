#pragma once

#include "panel/PanelPlacement.h"
#include "scheduling/Scheduler.h"
#include "status/StatusPanelPlacement.h"
#include "x11/PanelDesktop.h"

#include <QObject>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ostrel {

class PanelFocus;
class StatusPanel;

// Owns the status panel for the life of the process: hosts the content it is given, sizes the panel
// to it, opens it from the tray icon's rectangle (or the pointer) and closes it when the user presses
// elsewhere than on the panel or that icon, when it stops being the active window, or on Escape. It
// stays open while its owner holds it open (the converter's file dialog is up), and while a press
// that began outside may still bring a dragged file onto it: then the left button is looked at every
// 30 ms until it is released, a drag that began meanwhile is given 250 ms more to be dropped, and the
// panel closes only if no drag has reached it. With a PanelFocus, it notes the window in front as it
// opens and, when it closes on Escape or its owner's close, makes that window active again. Main
// thread only.
class MemoryPanelController final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{30};
    static constexpr std::chrono::milliseconds dropAllowance{250};

    using Screens = std::function<PanelPlacement::ScreenLayout()>;

    // What a close does with the activation the panel took.
    enum class Then {
        giveFocusBack, // to the window in front before the panel opened (Escape, the icon clicked again)
        leaveFocus,    // where it went: to the window the user pressed on, or to one of ours that opens
        openHistory,   // the history panel opens next and takes over the window in front
    };

    // `desktop`, `scheduler` and `focus` (when given) must outlive the controller. The panel stays
    // hidden.
    MemoryPanelController(QWidget* content, PanelDesktop& desktop, Scheduler& scheduler,
                          Screens screens = &PanelPlacement::applicationScreens, PanelFocus* focus = nullptr,
                          QObject* parent = nullptr);
    ~MemoryPanelController() override;

    // Sizes the panel to its content, places it for `anchor` (the tray icon's rectangle, or under the
    // pointer without one), shows it and makes it active, and starts watching presses and Escape unless
    // it already does. Nothing without a screen.
    void show(const std::optional<QRect>& anchor);
    // Ends a pending close; hides a shown panel, stops watching and emits closed().
    void close(Then then = Then::giveFocusBack);
    bool isShown() const;

    // How many drags have reached the panel's content so far.
    std::function<int()> dragsReached = [] { return 0; };
    // While not 0 the panel does not close on losing activation, on a left press outside or on Escape.
    int holdOpen = 0;

    StatusPanel& panel() const { return *panel_; }
    // Presses and Escape are watched.
    bool isWatching() const { return watching_; }
    // A press outside is being waited out.
    bool isClosePending() const { return pendingClose_; }

signals:
    // After every close of a shown panel. Whoever needs to know connects; none replaces another.
    void closed();

private:
    class EscapeMonitor;

    void outsideClick(PanelDesktop::Button button);
    void closeUnlessDragging();
    void lookAtButton(std::uint64_t dragsBefore, int reachedBefore);
    void endWait(int reachedBefore);
    void fitToContent();
    QSize fittingSize() const;

    PanelDesktop& desktop_;
    Scheduler& scheduler_;
    Screens screens_;
    PanelFocus* focus_;
    std::optional<std::uint32_t> front_;
    std::unique_ptr<StatusPanel> panel_;
    std::optional<QRect> anchor_;
    // Where the panel was last placed, and the room it keeps within as its content changes size.
    std::optional<StatusPanelPlacement::Placement> placement_;
    bool watching_ = false;
    bool closing_ = false;
    // A drag that began with a press outside reached the panel while Qt still counted it active: the
    // loss of activation that press caused may still be reported, and is not a reason to close.
    bool lateDeactivation_ = false;
    std::unique_ptr<PanelDesktop::ClickWatch> clickWatch_;
    std::unique_ptr<EscapeMonitor> escapeMonitor_;
    bool pendingClose_ = false;
    ScheduledTask pendingStep_;
    ScheduledTask fit_;
};

} // namespace ostrel
