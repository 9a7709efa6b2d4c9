#pragma once

#include "shell/TrayIcon.h"

#include <vector>

namespace ostrel {

// A tray whose icon rectangle, host, place and backdrop the test sets; it keeps every icon it was
// given, and a click, a drag or a drop is a call of the test's.
class FakeTrayIcon final : public TrayIcon {
public:
    void setIcon(const QIcon& icon) override { icons.push_back(icon); }
    QIcon icon() const override { return icons.empty() ? QIcon() : icons.back(); }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(QMenu* menu) override { contextMenu = menu; }
    void show() override { ++shows; }
    std::optional<QRect> geometry() const override { return place; }
    bool isHosted() const override { return hosted; }
    bool isPlaced() const override { return placed; }
    TrayBackdrop backdrop() const override { return drawnOver; }

    void click() { onClick(); }
    // The tray takes the icon in at `rect`.
    void takeIn(const QRect& rect) {
        place = rect;
        placed = true;
        onPlaced();
    }

    std::vector<QIcon> icons;
    QString toolTip;
    QMenu* contextMenu = nullptr;
    int shows = 0;
    std::optional<QRect> place;
    bool hosted = true;
    bool placed = true;
    TrayBackdrop drawnOver;
};

} // namespace ostrel
