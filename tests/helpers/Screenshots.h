#pragma once

// Pictures of windows that tests write for people to look at (into build/test-output), and what the
// tests check of them: the file holds the picture, it is drawn in the look it is named after, and the
// pictures of one set are all different.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include <map>
#include <vector>

namespace ostrel::test {

// Writes the picture and reads the file back: true when it holds exactly the picture.
inline bool writePicture(const QImage& picture, const QString& file) {
    if (!picture.save(file)) return false;
    return QImage(file).convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32);
}

// The colour that covers most of the picture: its background.
inline QColor backgroundOf(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); y += 2) {
        for (int x = 0; x < rgb.width(); x += 2) ++counts[rgb.pixel(x, y)];
    }
    QRgb most = 0;
    int mostCount = -1;
    for (const auto& [colour, count] : counts) {
        if (count > mostCount) {
            most = colour;
            mostCount = count;
        }
    }
    return QColor(most);
}

// Whether the picture's background is light in a light look and dark in a dark one.
inline bool inTheLookOf(const QImage& picture, const QPalette& look) {
    return (backgroundOf(picture).lightness() > 128) == (look.color(QPalette::Window).lightness() > 128);
}

// Whether no two of the pictures are the same.
inline bool allDiffer(const std::vector<QImage>& pictures) {
    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            if (pictures[a].convertToFormat(QImage::Format_RGB32) == pictures[b].convertToFormat(QImage::Format_RGB32)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace ostrel::test
