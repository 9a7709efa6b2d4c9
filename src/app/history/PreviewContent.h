#pragma once

#include "text/URL.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// What the preview pane shows for the focused history entry, prepared from its stored content.
struct PreviewContent {
    // A text, link or colour entry shown as text: the text is cut after 100,000 characters with a
    // line feed and "…"; the figures describe the whole text.
    struct Text {
        std::string text;
        std::int64_t lineCount = 1;
        std::int64_t characterCount = 0;
        bool looksLikeCode = false;
    };
    // A link entry: its full address.
    struct Link {
        URL url;
    };
    // A colour entry whose title is a hex colour: the title and the colour (sRGB, alpha included).
    struct Color {
        std::string text;
        QColor color;
    };
    // An image entry: upright, at most 1600 pixels on its longer side, one point per pixel.
    struct Image {
        QImage image;
    };
    // A file entry: its file URLs in pasteboard item order.
    struct Files {
        std::vector<URL> urls;
    };
    // The content can no longer be read or decoded.
    struct Unavailable {};

    std::variant<Text, Link, Color, Image, Files, Unavailable> value;
};

} // namespace ostrel
