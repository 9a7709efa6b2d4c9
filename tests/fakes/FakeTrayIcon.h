#pragma once

#include "shell/TrayIcon.h"

#include <vector>

namespace ostrel {

// A tray whose icon rectangle the test sets; it keeps every icon it was given, and a click is a
// call of `click`.
class FakeTrayIcon final : public TrayIcon {
public:
    void setIcon(const QIcon& icon) override { icons.push_back(icon); }
    QIcon icon() const override { return icons.empty() ? QIcon() : icons.back(); }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(QMenu* menu) override { contextMenu = menu; }
    void show() override { shown = true; }
    std::optional<QRect> geometry() const override { return place; }

    void click() { onClick(); }

    std::vector<QIcon> icons;
    QString toolTip;
    QMenu* contextMenu = nullptr;
    bool shown = false;
    std::optional<QRect> place;
};

} // namespace ostrel
