#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class QToolButton;

namespace ostrel {

class LineLimitedText;

// The button that clears the converter: a small × with the tooltip "Clear".
QToolButton* makeClearButton(QWidget* parent);

// The picture beside the header's title, 22 points square: a photo fills the square with rounded
// corners, an icon or a drawing fits inside it.
class HeaderImage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 22;

    explicit HeaderImage(QWidget* parent = nullptr);

    void setImage(const QImage& image, bool isPhoto);
    bool isPhoto() const { return isPhoto_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool isPhoto_ = false;
};

// The header of the picked files: their picture, their title shortened in the middle, and the
// clear button.
class ConverterHeader final : public QWidget {
    Q_OBJECT

public:
    explicit ConverterHeader(QWidget* parent = nullptr);

    void setContent(const QString& title, const std::optional<QImage>& image, bool isPhoto);
    QToolButton* clearButton() const { return clear_; }

private:
    HeaderImage* image_;
    LineLimitedText* title_;
    QToolButton* clear_;
};

} // namespace ostrel
