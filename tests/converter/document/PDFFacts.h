#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// What poppler reads in a PDF a test made.
struct PDFFacts {
    struct Rect {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // points from the page's top left corner
    };
    struct Page {
        double width = 0;
        double height = 0;
        std::string text;
        std::optional<Rect> firstCharacter;  // where the page's first character is drawn
        std::vector<Rect> pictures;          // where pictures are drawn
    };
    std::string title;
    std::string creator;
    std::vector<Page> pages;

    std::string allText() const;
};

// Absent when poppler cannot open the PDF.
std::optional<PDFFacts> readPDFFacts(const Bytes& pdf);

// The colour (0xAARRGGBB, opaque) at `x`, `y` points from the top left of page `page` (from 0), the
// page drawn on white at 72 dots an inch; 0 when there is no such page.
std::uint32_t colourAt(const Bytes& pdf, int page, int x, int y);

// How many pictures the PDF holds: its image objects, found in its bytes (Qt's writer leaves them
// uncompressed).
std::size_t imageObjects(const Bytes& pdf);

} // namespace ostrel::test
