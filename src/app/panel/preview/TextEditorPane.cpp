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
        if (!applying_ && edited_) edited_(this->text());
    });
}

void TextEditorPane::setText(const std::string& text) {
    if (this->text() == text) return;
    applying_ = true;
    setPlainText(QString::fromStdString(text));
    applying_ = false;
}

std::string TextEditorPane::text() const {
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
