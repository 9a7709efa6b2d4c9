#include "panel/preview/TextEditorPane.h"

#include "panel/preview/PreviewStyle.h"

#include <QTextDocument>

namespace ostrel::preview {

TextEditorPane::TextEditorPane(const std::string& text, Edited edited, QWidget* parent)
    : QPlainTextEdit(parent), edited_(std::move(edited)) {
    setFrameShape(QFrame::NoFrame);
    setFont(PreviewStyle::font(13));
    viewport()->setAutoFillBackground(false);
    setViewportMargins(12, 10, 12, 10);
    setFocusPolicy(Qt::StrongFocus);
    setText(text);
    moveCursor(QTextCursor::End);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (applying_) return;
        lines_.edit(editorText());
        text_ = lines_.text();
        if (edited_) edited_(text_);
    });
}

void TextEditorPane::setText(const std::string& text) {
    if (text_ == text) return;
    lines_ = LineEndings(text);
    applying_ = true;
    setPlainText(QString::fromStdString(lines_.unified()));
    applying_ = false;
    // Whatever the document made of the text is what is edited from now on.
    lines_.edit(editorText());
    text_ = lines_.text();
}

std::string TextEditorPane::text() const { return text_; }

std::string TextEditorPane::editorText() const {
    // Not toPlainText(), which turns no-break spaces into plain ones: the draft is saved as the
    // entry's text and must keep every character.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw.toStdString();
}

void TextEditorPane::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace ostrel::preview
