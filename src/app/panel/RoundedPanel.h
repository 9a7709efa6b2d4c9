#pragma once

class QWidget;

namespace ostrel {

// The look the floating panels share: a rounded background in the window colour with a faint edge.

// Paints the background; call from the panel's paintEvent.
void paintRoundedPanel(QWidget& panel, int cornerRadius);

// Without a compositor the corners outside the rounded background would show black: the window is
// cut to its rounded shape instead. Call when the panel is shown or resized.
void shapeRoundedPanel(QWidget& panel, int cornerRadius);

} // namespace ostrel
