/*
 * Finds icons for the panels' symbol names and recolours them. A constant table maps each symbol
 * to a theme icon name; icon() tries the theme and falls back to the SVG drawing in the program's
 * resources. tinted() renders that icon to a pixmap in one colour, and inked() collects two such
 * pixmaps into an icon. Unknown names give empty or null results all the way through.
 */
#include "panel/SymbolIcons.h"

#include <QPainter>

#include <array>
#include <utility>

// The drawings live in this static library; a program that links it registers them on first use.
static void registerSymbolDrawings() {
    // The static's initialiser runs once, however often this is called. The function stands
    // outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    (void)registered;
}

namespace ostrel::SymbolIcons {
namespace {

struct Symbol {
    std::string_view name;
    const char* theme;
};

// The nearest icon of the freedesktop naming scheme (or of the common themes where the scheme has
// none) for each symbol.
constexpr std::array<Symbol, 27> symbols{{
    {"magnifyingglass", "edit-find"},
    {"square.stack", "view-grid"},
    {"text.alignleft", "format-justify-left"},
    {"link", "insert-link"},
    {"photo", "image-x-generic"},
    {"doc", "text-x-generic"},
    {"doc.on.doc", "edit-copy"},
    {"paintpalette", "applications-graphics"},
    {"trash", "user-trash"},
    {"list.clipboard", "edit-paste"},
    {"pause.circle.fill", "media-playback-pause"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"pin", "view-pin"},
    {"pin.slash", "window-unpin"},
    {"pencil", "document-edit"},
    {"square.on.square", "edit-select-all"},
    {"arrow.up.right.square", "web-browser"},
    {"arrow.down.document", "document-import"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"xmark", "window-close"},
    {"clipboard", "edit-paste"},
    {"memorychip", "media-flash"},
    {"accessibility", "preferences-desktop-accessibility"},
    {"plus", "list-add"},
    {"minus", "list-remove"},
    {"arrow.clockwise", "view-refresh"},
    {"terminal", "utilities-terminal"},
}};

// names() returns a span of string views, which needs them side by side in memory, so the name
// column is copied out of the table at compile time. Its size follows the table's.
constexpr std::array<std::string_view, symbols.size()> symbolNames = [] {
    std::array<std::string_view, symbols.size()> result{};
    for (std::size_t i = 0; i < symbols.size(); ++i) result[i] = symbols[i].name;
    return result;
}();

const Symbol* find(std::string_view name) {
    for (const Symbol& symbol : symbols) {
        if (symbol.name == name) return &symbol;
    }
    return nullptr;
}

} // namespace

std::span<const std::string_view> names() { return symbolNames; }

QString themeName(std::string_view symbol) {
    const Symbol* found = find(symbol);
    return found ? QString::fromLatin1(found->theme) : QString();
}

QString fallbackPath(std::string_view symbol) {
    // The name is checked before a path is built from it, so a path only ever stands for a symbol
    // in the table. The drawings are registered before the path is handed out, as it could not be
    // opened otherwise.
    if (!find(symbol)) return {};
    registerSymbolDrawings();
    return QStringLiteral(":/symbols/") + QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())) +
           QStringLiteral(".svg");
}

QIcon fallbackIcon(std::string_view symbol) {
    const QString path = fallbackPath(symbol);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon icon(std::string_view symbol) {
    const Symbol* found = find(symbol);
    if (!found) return {};
    // The fallback icon is built on each call, even when the theme has the icon.
    return QIcon::fromTheme(QString::fromLatin1(found->theme), fallbackIcon(symbol));
}

QPixmap tinted(std::string_view symbol, int size, const QColor& color, qreal dpr) {
    const QIcon source = icon(symbol);
    if (source.isNull() || size <= 0) return {};
    // The pixmap is sized in device pixels: size 17 at a ratio of 1.5 gives 25.5, rounded to 26.
    const int pixels = qRound(size * dpr);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is changed again and returned.
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        source.paint(&painter, QRect(0, 0, pixels, pixels));
        // Keep the drawing's coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    // Set only after painting: a painter opened on a pixmap with a ratio of 2 would scale its
    // coordinates, and the rectangle of `pixels` would run past the edge.
    result.setDevicePixelRatio(dpr);
    return result;
}

QIcon inked(std::string_view symbol, int size, const QColor& color) {
    QIcon result;
    for (const qreal dpr : {1.0, 2.0}) {
        const QPixmap pixmap = tinted(symbol, size, color, dpr);
        // One failed rendering gives up the whole icon, so callers get both sizes or a null icon.
        // For size 17 these are 17 and 34 pixels wide.
        if (pixmap.isNull()) return {};
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace ostrel::SymbolIcons
