#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace ostrel::preview {

// A colour entry: a 140-pixel swatch with rounded corners, the hex text in upper case and the
// colour's sRGB components, both selectable.
class ColorPreview final : public QWidget {
    Q_OBJECT

public:
    ColorPreview(const std::string& hex, const QColor& color, QWidget* parent = nullptr);

    // "rgb(255, 128, 0)", or "rgba(255, 128, 0, 0.50)" when the colour is not opaque. Components
    // are rounded half away from zero and not clamped.
    static QString rgb(const QColor& color);
};

// The swatch: the colour in a rounded square with a faint border inside its edge.
class ColorSwatch final : public QWidget {
    Q_OBJECT

public:
    explicit ColorSwatch(const QColor& color, QWidget* parent = nullptr);

    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace ostrel::preview
