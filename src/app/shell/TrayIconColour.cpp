/*
 * Picks an ink for the tray icon and estimates the tray's background from a screen shot. The
 * estimate compares the shot with a rendering of the icon alone, and samples the shot where that
 * rendering is transparent. Its result can then serve choose() as the backdrop's background.
 */
#include "shell/TrayIconColour.h"

#include "panel/PanelStyle.h"

#include <algorithm>
#include <vector>

namespace ostrel::TrayIconColour {
namespace {

QColor standingOutOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Equal contrast gives black.
    return PanelStyle::contrastRatio(black, background) >= PanelStyle::contrastRatio(white, background) ? black : white;
}

// Whether `drawn` leaves (x, y) and the pixels around it bare.
bool bareAround(const QImage& drawn, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            // Neighbours beyond the image's edge count as bare, so border pixels can be sampled
            // too.
            if (px < 0 || py < 0 || px >= drawn.width() || py >= drawn.height()) continue;
            if (qAlpha(drawn.pixel(px, py)) != 0) return false;
        }
    }
    return true;
}

// Reorders `values`, which must not be empty. An even count gives the upper middle value: 10, 20,
// 30, 40 gives 30.
int median(std::vector<int>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

QColor choose(const TrayBackdrop& backdrop, const QColor& window) {
    // The tray's own request comes first, then the background seen, then the desktop's preference;
    // the window colour is the last resort.
    if (backdrop.foreground) return backdrop.foreground->toRgb();
    if (backdrop.background) return standingOutOn(*backdrop.background);
    if (backdrop.darkDesktop) return *backdrop.darkDesktop ? QColor(Qt::white) : QColor(Qt::black);
    return standingOutOn(window);
}

std::optional<QColor> backgroundUnder(const QImage& shot, const QImage& drawn) {
    if (shot.isNull() || shot.size() != drawn.size()) return std::nullopt;
    const QImage icon = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<int> reds;
    std::vector<int> greens;
    std::vector<int> blues;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (!bareAround(icon, x, y)) continue;
            const QRgb pixel = screen.pixel(x, y);
            reds.push_back(qRed(pixel));
            greens.push_back(qGreen(pixel));
            blues.push_back(qBlue(pixel));
        }
    }
    // A few stray pixels say nothing of the tray.
    if (reds.size() < static_cast<std::size_t>(std::max(4, icon.width() * icon.height() / 16))) return std::nullopt;
    // A 24 by 24 icon needs 36 samples to get here, and the minimum is 4, so no list is empty.
    // Medians keep a few odd pixels from shifting the colour.
    return QColor(median(reds), median(greens), median(blues));
}

} // namespace ostrel::TrayIconColour
