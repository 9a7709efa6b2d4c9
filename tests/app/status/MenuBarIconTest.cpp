// The tray icon compared with its own drawings: at every tray size and at two device pixels per pixel
// it is the same drawing, its bars are sharp, the dot changes only the top right corner, and the
// dimmed look is the plain one at half strength.
#include "status/MenuBarIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

constexpr int sizes[] = {16, 22, 24, 32, 48};
constexpr qreal ratios[] = {1.0, 2.0};

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The alpha of the middle column at each row.
std::vector<int> middleColumn(const QImage& image) {
    std::vector<int> column;
    for (int y = 0; y < image.height(); ++y) column.push_back(alphaAt(image, image.width() / 2, y));
    return column;
}

TEST(MenuBarIconTest, TwoPixelsPerPixelDrawTheSameAsTheDoubleSize) {
    for (const bool dot : {false, true}) {
        for (const int size : {16, 22, 24}) {
            SCOPED_TRACE(size);
            const QImage retina = MenuBarIcon::render(dot, size, 2.0, Qt::black);
            const QImage doubled = MenuBarIcon::render(dot, size * 2, 1.0, Qt::black);
            EXPECT_EQ(retina.devicePixelRatio(), 2.0);
            EXPECT_EQ(retina.size(), QSize(size * 2, size * 2));
            EXPECT_EQ(retina.convertToFormat(QImage::Format_ARGB32), doubled.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

// Down the middle, from the top: the upper shell, the upper bar, a gap, the faint middle bar, a gap,
// the lower bar and the lower shell. Each bar has a row of full strength (the faint one of 42 %), and
// the gaps a clear row, at every size: nothing is smeared over two half-covered rows.
TEST(MenuBarIconTest, TheBarsAreSharpAtEverySize) {
    for (const int size : sizes) {
        for (const qreal dpr : ratios) {
            SCOPED_TRACE(std::to_string(size) + " px at " + std::to_string(dpr));
            const QImage icon = MenuBarIcon::render(false, size, dpr, Qt::black);
            const std::vector<int> column = middleColumn(icon);
            const double scale = icon.height() / 18.0;
            auto row = [&](double designY) { return column.at(static_cast<std::size_t>(std::floor(designY * scale))); };
            EXPECT_EQ(row(0.5), 0) << "above the icon";
            EXPECT_EQ(row(7.85), 255) << "upper bar";
            EXPECT_EQ(row(17.5), 0) << "below the icon";
            // The faint bar: some row at 42 %, none stronger; clear rows on either side.
            int faintRows = 0;
            int gapsAbove = 0;
            int gapsBelow = 0;
            const int upperBarEnd = static_cast<int>(std::round(8.4 * scale));
            const int lowerBarStart = static_cast<int>(std::round(11.1 * scale));
            for (int y = upperBarEnd; y < lowerBarStart; ++y) {
                const int alpha = column.at(static_cast<std::size_t>(y));
                EXPECT_LE(alpha, 108) << "row " << y;
                if (std::abs(alpha - 107) <= 1) ++faintRows;
                if (alpha == 0) (faintRows == 0 ? gapsAbove : gapsBelow) += 1;
            }
            EXPECT_GE(faintRows, 1);
            EXPECT_GE(gapsAbove, 1);
            EXPECT_GE(gapsBelow, 1);
            EXPECT_EQ(row(11.65), 255) << "lower bar";
        }
    }
}

TEST(MenuBarIconTest, TheDotChangesOnlyTheTopRightCorner) {
    for (const int size : sizes) {
        for (const qreal dpr : ratios) {
            SCOPED_TRACE(std::to_string(size) + " px at " + std::to_string(dpr));
            const QImage plain = MenuBarIcon::render(false, size, dpr, Qt::black);
            const QImage dotted = MenuBarIcon::render(true, size, dpr, Qt::black);
            const double scale = plain.width() / 18.0;
            int changed = 0;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    if (plain.pixel(x, y) == dotted.pixel(x, y)) continue;
                    ++changed;
                    // Inside the gap's circle (centre 15.1, 2.9, radius 3.5), give or take a pixel.
                    const double dx = (x + 0.5) / scale - 15.1;
                    const double dy = (y + 0.5) / scale - 2.9;
                    EXPECT_LE(std::hypot(dx, dy), 3.5 + 1.0 / scale) << x << "," << y;
                }
            }
            EXPECT_GT(changed, 0);
            const auto at = [&](const QImage& image, double designX, double designY) {
                return alphaAt(image, static_cast<int>(designX * scale), static_cast<int>(designY * scale));
            };
            EXPECT_EQ(at(dotted, 15.1, 2.9), 255) << "the dot";
            EXPECT_EQ(at(plain, 15.1, 2.9), 0);
            // Halfway across the gap, towards the icon's middle.
            EXPECT_GT(at(plain, 13.45, 5.1), 200) << "the shell where the gap cuts";
            EXPECT_LT(at(dotted, 13.45, 5.1), 60) << "the gap";
        }
    }
}

// A template: the drawing is one colour, and only its opacity varies.
TEST(MenuBarIconTest, OnlyOpacityIsDrawnAndTheDimmedLookIsHalfAsStrong) {
    const QColor ink(200, 210, 220);
    for (const int size : sizes) {
        SCOPED_TRACE(size);
        const QImage plain = MenuBarIcon::render(true, size, 1.0, ink).convertToFormat(QImage::Format_ARGB32);
        const QImage dim = MenuBarIcon::render(true, size, 1.0, ink, MenuBarIcon::dimmedOpacity)
                               .convertToFormat(QImage::Format_ARGB32);
        int strong = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb pixel = plain.pixel(x, y);
                const int alpha = qAlpha(pixel);
                if (alpha >= 64) {
                    EXPECT_NEAR(qRed(pixel), ink.red(), 4);
                    EXPECT_NEAR(qBlue(pixel), ink.blue(), 4);
                }
                if (alpha == 255) ++strong;
                EXPECT_NEAR(qAlpha(dim.pixel(x, y)), alpha * MenuBarIcon::dimmedOpacity, 1.0) << x << "," << y;
            }
        }
        EXPECT_GT(strong, size * 2);
    }
}

TEST(MenuBarIconTest, TheSharedIconsAreMadeOnceAndDrawForEverySizeAndMode) {
    EXPECT_EQ(MenuBarIcon::image().cacheKey(), MenuBarIcon::image().cacheKey());
    const QColor ink(Qt::white);
    EXPECT_EQ(MenuBarIcon::inInk(true, false, ink).cacheKey(), MenuBarIcon::inInk(true, false, QColor(255, 255, 255)).cacheKey())
        << "the same arguments give the same icon";
    EXPECT_NE(MenuBarIcon::inInk(false, false, ink).cacheKey(), MenuBarIcon::inInk(true, false, ink).cacheKey());
    EXPECT_NE(MenuBarIcon::inInk(false, false, ink).cacheKey(), MenuBarIcon::inInk(false, true, ink).cacheKey());
    EXPECT_NE(MenuBarIcon::inInk(false, false, ink).cacheKey(), MenuBarIcon::inInk(false, false, Qt::black).cacheKey());
    EXPECT_EQ(MenuBarIcon::accessibleName(false), "Ostrel");
    EXPECT_EQ(MenuBarIcon::accessibleName(true), "Ostrel, memory pressure high");

    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    for (const int size : sizes) {
        for (const qreal dpr : ratios) {
            SCOPED_TRACE(std::to_string(size) + " px at " + std::to_string(dpr));
            const QPixmap drawn = MenuBarIcon::inInk(true, false, ink).pixmap(QSize(size, size), dpr);
            EXPECT_EQ(drawn.devicePixelRatio(), dpr);
            EXPECT_EQ(drawn.toImage().convertToFormat(QImage::Format_ARGB32),
                      MenuBarIcon::render(true, size, dpr, ink).convertToFormat(QImage::Format_ARGB32));
            const QPixmap paused = MenuBarIcon::inInk(false, true, ink).pixmap(QSize(size, size), dpr);
            EXPECT_EQ(paused.toImage().convertToFormat(QImage::Format_ARGB32),
                      MenuBarIcon::render(false, size, dpr, ink, MenuBarIcon::dimmedOpacity)
                          .convertToFormat(QImage::Format_ARGB32));
            // The program's own windows draw it in the palette's text colour; disabled, it is dimmed.
            EXPECT_EQ(MenuBarIcon::image().pixmap(QSize(size, size), dpr).toImage().convertToFormat(QImage::Format_ARGB32),
                      MenuBarIcon::render(false, size, dpr, text).convertToFormat(QImage::Format_ARGB32));
            EXPECT_EQ(MenuBarIcon::image().pixmap(QSize(size, size), dpr, QIcon::Disabled).toImage().convertToFormat(
                          QImage::Format_ARGB32),
                      MenuBarIcon::render(false, size, dpr, text, MenuBarIcon::dimmedOpacity)
                          .convertToFormat(QImage::Format_ARGB32));
        }
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// Every variant at every size, on a light and a dark strip, for people to look at: the file holds
// each one where it was drawn, and the four variants of a size are four different pictures.
TEST(MenuBarIconTest, WritesAPictureOfEveryVariant) {
    const int width = 8 + 4 * (16 + 22 + 24 + 32 + 48 + 5 * 8);
    const QColor backgrounds[] = {QColor(236, 236, 236), QColor(40, 40, 44)};
    struct Cell {
        QRect place;
        QImage expected; // the variant over its strip's background
    };
    std::vector<Cell> cells;
    QImage strip(width, 2 * 64, QImage::Format_ARGB32);
    QPainter painter(&strip);
    for (const int band : {0, 1}) {
        painter.fillRect(0, band * 64, width, 64, backgrounds[band]);
        const QColor ink = band == 0 ? QColor(Qt::black) : QColor(Qt::white);
        int x = 8;
        for (const auto& [dot, opacity] : {std::pair{false, 1.0}, {true, 1.0}, {false, 0.5}, {true, 0.5}}) {
            for (const int size : sizes) {
                const QImage icon = MenuBarIcon::render(dot, size, 1.0, ink, opacity);
                const QRect place(x, band * 64 + (64 - size) / 2, size, size);
                painter.drawImage(place.topLeft(), icon);
                QImage expected(size, size, QImage::Format_ARGB32);
                expected.fill(backgrounds[band]);
                QPainter(&expected).drawImage(0, 0, icon);
                cells.push_back({place, expected});
                x += size + 8;
            }
        }
    }
    painter.end();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(OSTREL_SCREENSHOT_DIR)));
    const QString file = QStringLiteral(OSTREL_SCREENSHOT_DIR "/tray-icons.png");
    ASSERT_TRUE(strip.save(file));

    const QImage saved = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(saved.size(), strip.size());
    for (const Cell& cell : cells) {
        EXPECT_EQ(saved.copy(cell.place), cell.expected) << "at " << cell.place.x() << "," << cell.place.y();
    }
    // Per strip, the plain, dotted, dimmed and dimmed dotted icons of one size, in that order.
    constexpr std::size_t sizeCount = std::size(sizes);
    for (std::size_t band = 0; band < 2; ++band) {
        for (std::size_t size = 0; size < sizeCount; ++size) {
            for (std::size_t a = 0; a < 4; ++a) {
                for (std::size_t b = a + 1; b < 4; ++b) {
                    const std::size_t base = band * 4 * sizeCount + size;
                    EXPECT_NE(cells[base + a * sizeCount].expected, cells[base + b * sizeCount].expected)
                        << "variants " << a << " and " << b << " at " << sizes[size];
                }
            }
        }
    }
}

} // namespace
} // namespace ostrel
