/*
 * Builds two fixed palettes and picks one by a stored setting. light() and dark() each hand seven
 * colours to one helper, so both looks fill the same roles and differ only in the values. forced()
 * turns the setting into one of them or nothing, and apply() is a separate step, so the caller
 * decides whether to install the result.
 */
#include "window/Appearance.h"

#include <QApplication>
#include <QColor>
#include <QToolTip>

#include <string>
#include <variant>

namespace ostrel::Appearance {
namespace {

QPalette palette(QColor window, QColor text, QColor base, QColor button, QColor mid, QColor highlight,
                 QColor placeholder) {
    QPalette p;
    // Active and inactive windows get the same colours, so nothing changes its look when the
    // window loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Mid, mid);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
    }
    // Disabled controls keep the normal backgrounds; only their text fades, to the same grey as
    // placeholders.
    p.setColor(QPalette::Disabled, QPalette::WindowText, placeholder);
    p.setColor(QPalette::Disabled, QPalette::Text, placeholder);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, placeholder);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    return p;
}

} // namespace

QPalette light() {
    return palette(QColor(0xf4, 0xf4, 0xf6), QColor(0x1d, 0x1d, 0x1f), Qt::white, QColor(0xfc, 0xfc, 0xfc),
                   QColor(0xd0, 0xd0, 0xd4), QColor(0x30, 0x7b, 0xf6), QColor(0x8e, 0x8e, 0x93));
}

QPalette dark() {
    return palette(QColor(0x24, 0x24, 0x27), QColor(0xf2, 0xf2, 0xf4), QColor(0x1c, 0x1c, 0x1e),
                   QColor(0x3a, 0x3a, 0x3e), QColor(0x48, 0x48, 0x4c), QColor(0x2f, 0x6f, 0xd6),
                   QColor(0x8e, 0x8e, 0x93));
}

void apply(const QPalette& palette) {
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

std::optional<QPalette> forced(const SettingsStore& settings) {
    const auto value = settings.value(std::string(key));
    if (!value) return std::nullopt;
    // A value stored as something other than a string counts as no choice, just like a missing one
    // or an unknown word.
    const std::string* text = std::get_if<std::string>(&*value);
    if (text == nullptr) return std::nullopt;
    if (*text == "light") return light();
    if (*text == "dark") return dark();
    return std::nullopt;
}

} // namespace ostrel::Appearance
