#pragma once

#include "text/LineEndings.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace ostrel::preview {

// The editor of an entry's text while it is being edited: plain text in 13 pixels, no background of
// its own, inset 12 pixels at the sides and 10 at top and bottom. It takes the keyboard focus when
// it comes on screen. Every change goes to `edited`; `setText` brings a text changed elsewhere in
// without reporting it back. The editor itself knows only one line break; the text keeps the breaks
// it came with (LF, CR LF or CR, line by line), and lines the user adds end as most of its lines do.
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
    // The document's text with its breaks as LF.
    std::string editorText() const;

    Edited edited_;
    bool applying_ = false;
    LineEndings lines_;
    std::string text_;
};

} // namespace ostrel::preview
