#pragma once

#include "shell/TrayBackdrop.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace ostrel::TrayIconColour {

// The ink of the tray icon, for the tray it is drawn on: the tray's own icon colour where it asks
// for one; else black or white, whichever stands out more against the tray's background under the
// icon (at least 4.5:1 against any plain background); else white on a desktop that prefers dark and
// black on one that prefers light; else after the application's palette (`window`, its window
// colour): white on a dark one, black on a light one.
QColor choose(const TrayBackdrop& backdrop, const QColor& window);

// The background of a tray as `shot` (a picture of the icon's rectangle on the screen) shows it
// where `drawn` (the icon as drawn at that size) leaves the tray bare, a pixel away from anything it
// draws: the median of each channel there. Absent when the two differ in size or too little is bare.
std::optional<QColor> backgroundUnder(const QImage& shot, const QImage& drawn);

} // namespace ostrel::TrayIconColour
