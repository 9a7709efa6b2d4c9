/*
 * Fills a read-only, wrapping text view once, in its constructor, and offers nothing there to
 * replace the text later. The monospaced choice fixes both the font and the line spacing.
 */
#include "panel/preview/TextPreview.h"

#include "panel/preview/PreviewStyle.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace ostrel::preview {

TextPreview::TextPreview(const std::string& text, bool monospaced, QWidget* parent)
    : QTextEdit(parent), monospaced_(monospaced) {
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setFont(monospaced ? PreviewStyle::monospaced(12) : PreviewStyle::font(13));

    // The document is filled before it is laid out on screen, and its spacing is set in one pass
    // over its blocks.
    QTextDocument* document = this->document();
    // Off before the text goes in, so that neither the filling nor the spacing pass is kept as an
    // undo step.
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(18);
    document->setPlainText(QString::fromStdString(text));
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineSpacing(), QTextBlockFormat::LineDistanceHeight);
    // Has to follow setPlainText, which replaces the blocks and their formats. Merging changes the
    // line height alone.
    cursor.mergeBlockFormat(spacing);
    moveCursor(QTextCursor::Start);
}

} // namespace ostrel::preview
