#pragma once

#include <QTextEdit>

#include <string>

namespace ostrel::preview {

// A text entry's content, exactly as it is (no markup is read), selectable, in a vertical scroll
// view with an 18-pixel margin: 12-pixel monospaced with 2 pixels between lines when it looks like
// code, else 13 pixels with 3 between lines. The text comes already cut to length.
class TextPreview final : public QTextEdit {
    Q_OBJECT

public:
    TextPreview(const std::string& text, bool monospaced, QWidget* parent = nullptr);

    bool isMonospaced() const { return monospaced_; }
    // The extra space between lines, in pixels.
    int lineSpacing() const { return monospaced_ ? 2 : 3; }

private:
    bool monospaced_;
};

} // namespace ostrel::preview
