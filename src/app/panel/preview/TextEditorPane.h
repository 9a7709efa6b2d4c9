#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace ostrel::preview {

// The editor of an entry's text while it is being edited: plain text in 13 pixels, no background of
// its own, inset 12 pixels at the sides and 10 at top and bottom. It takes the keyboard focus when
// it comes on screen. Every change goes to `edited`; `setText` brings a text changed elsewhere in
// without reporting it back.
class TextEditorPane final : public QPlainTextEdit {
    Q_OBJECT

public:
    using Edited = std::function<void(std::string)>;

    TextEditorPane(const std::string& text, Edited edited, QWidget* parent = nullptr);

    void setText(const std::string& text);
    std::string text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Edited edited_;
    bool applying_ = false;
};

} // namespace ostrel::preview
