#pragma once

#include "keys/KeyModifiers.h"
#include "keys/KeyText.h"

#include <QString>

#include <string_view>

namespace ostrel::KeyLabels {

// A key combination as the panel shows it ("Ctrl+Shift+Backspace"), from the one key formatter.
inline QString combo(KeyModifiers held, std::string_view key) { return QString::fromStdString(KeyText::combo(held, key)); }

// A tooltip with its keys after it: "Bring the deleted items back (Ctrl+Z)".
inline QString tooltip(const QString& text, KeyModifiers held, std::string_view key) {
    return text + QStringLiteral(" (") + combo(held, key) + QStringLiteral(")");
}

} // namespace ostrel::KeyLabels
