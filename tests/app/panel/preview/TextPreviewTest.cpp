/*
 * Checks the two text widgets without a pane or model around them. The read-only preview must show
 * markup literally, with the font and line spacing of code or of prose. The editor must hand back
 * each character and line ending it was given, report what the user types through its callback,
 * and stay silent when its text is set from outside.
 */
#include "PreviewFixture.h"

#include "panel/preview/TextEditorPane.h"
#include "panel/preview/TextPreview.h"

#include <QTest>
#include <QTextBlock>

#include <functional>

namespace ostrel::test {
namespace {

using preview::TextEditorPane;
using preview::TextPreview;

TEST(TextPreviewTest, ShowsMarkupAsTextInTheFontOfItsKind) {
    struct Case {
        bool code;
        bool fixedPitch;
        int pixels;
        int spacing;
    };
    // Read as HTML, this would lose its tags and its &amp; would become a bare &, so comparing the
    // plain text is enough to notice.
    const std::string text = "<h1>Title</h1>\n<img src=\"x\"> &amp; <b>bold</b>";
    for (const auto& c : {Case{true, true, 12, 2}, Case{false, false, 13, 3}}) {
        TextPreview view(text, c.code);
        EXPECT_EQ(view.toPlainText().toStdString(), text) << c.code;
        EXPECT_EQ(view.document()->blockCount(), 2) << "the text is not read as HTML";
        EXPECT_EQ(view.font().pixelSize(), c.pixels);
        // QFontInfo tells which font Qt really found, where QFont would repeat what was asked for.
        EXPECT_EQ(QFontInfo(view.font()).fixedPitch(), c.fixedPitch) << c.code;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            // This type adds the given pixels between lines, 2 for code and 3 for prose. The
            // format belongs to each block, so a block that was missed would show here.
            EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight);
            EXPECT_EQ(block.blockFormat().lineHeight(), c.spacing);
        }
        EXPECT_EQ(view.document()->documentMargin(), 18);
        EXPECT_TRUE(view.isReadOnly());
        EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByMouse);
    }
}

TEST(TextEditorPaneTest, ReportsEditsKeepsEveryCharacterAndTakesTextFromOutsideSilently) {
    std::vector<std::string> edits;
    // Qt's toPlainText() turns U+00A0 into an ordinary space, so an editor that relied on it would
    // change the text without a single key being pressed.
    const std::string text = "no\u00a0break\u2003space\ttab\nsecond line";
    TextEditorPane editor(text, [&](std::string edited) { edits.push_back(std::move(edited)); });
    EXPECT_EQ(editor.text(), text) << "no-break spaces stay what they are";
    EXPECT_TRUE(edits.empty());

    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral("!"));
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), text + "!");

    edits.clear();
    // Were this reported, a draft set by the model would come back to the model as if the user had
    // typed it.
    editor.setText("from the model");
    EXPECT_EQ(editor.text(), "from the model");
    EXPECT_TRUE(edits.empty()) << "a text set from outside is not reported back";
}

// Typing goes through the editor's own key handling: a letter, a line added with Return, a line
// joined with Backspace. Each line keeps the break it had; new lines get the text's dominant one.
TEST(TextEditorPaneTest, KeepsTheLineEndingsTheTextCameWith) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(TextEditorPane&)> type;
        std::string expected;
    };
    const auto atEnd = [](const QString& typed, bool newLine) {
        // Captures by value, because the returned function runs long after the arguments of atEnd
        // are gone.
        return [typed, newLine](TextEditorPane& editor) {
            editor.moveCursor(QTextCursor::End);
            QTest::keyClicks(&editor, typed);
            if (newLine) {
                QTest::keyClick(&editor, Qt::Key_Return);
                QTest::keyClicks(&editor, QStringLiteral("new"));
            }
        };
    };
    // The commonest break decides what Return adds. In the mixed text with "five" there are two
    // CRLF, one LF and one CR, so the new line gets CRLF while the other four breaks stay as they
    // are.
    const std::vector<Case> cases{
        {"CRLF, a letter typed", "line one\r\nline two\r\nline three", atEnd(QStringLiteral("s"), false),
         "line one\r\nline two\r\nline threes"},
        {"CRLF, a line added", "line one\r\nline two\r\n", atEnd(QStringLiteral("end"), true),
         "line one\r\nline two\r\nend\r\nnew"},
        {"CR, a line added", "a\rb\rc", atEnd(QString(), true), "a\rb\rc\rnew"},
        {"mixed, a line added where CRLF is commonest", "one\r\ntwo\nthree\r\nfour\rfive",
         atEnd(QString(), true), "one\r\ntwo\nthree\r\nfour\rfive\r\nnew"},
        {"mixed, a line joined to the one before",
         "one\ntwo\r\nthree\rfour",
         [](TextEditorPane& editor) {
             editor.moveCursor(QTextCursor::Start);
             editor.moveCursor(QTextCursor::Down);
             // From the start, two steps down lead to the beginning of "three". Backspace there
             // removes the CRLF after "two", and the LF after "one" and the CR after "three" must
             // not move up or change.
             editor.moveCursor(QTextCursor::Down);
             QTest::keyClick(&editor, Qt::Key_Backspace);
         },
         "one\ntwothree\rfour"},
        {"LF stays LF", "a\nb", atEnd(QString(), true), "a\nb\nnew"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> edits;
        TextEditorPane editor(c.text, [&](std::string edited) { edits.push_back(std::move(edited)); });
        // Checked before any typing, so a text changed on loading is not mistaken for a fault of
        // the edit.
        EXPECT_EQ(editor.text(), c.text) << c.name << ": as it came";
        c.type(editor);
        ASSERT_FALSE(edits.empty()) << c.name;
        // Typing may report several times on the way; the last report has to hold the finished
        // text.
        EXPECT_EQ(edits.back(), c.expected) << c.name;
        EXPECT_EQ(editor.text(), c.expected) << c.name;
    }
}

} // namespace
} // namespace ostrel::test
