#include "PreviewFixture.h"

#include "panel/preview/TextEditorPane.h"
#include "panel/preview/TextPreview.h"

#include <QTextBlock>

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
    const std::string text = "<h1>Title</h1>\n<img src=\"x\"> &amp; <b>bold</b>";
    for (const auto& c : {Case{true, true, 12, 2}, Case{false, false, 13, 3}}) {
        TextPreview view(text, c.code);
        EXPECT_EQ(view.toPlainText().toStdString(), text) << c.code;
        EXPECT_EQ(view.document()->blockCount(), 2) << "the text is not read as HTML";
        EXPECT_EQ(view.font().pixelSize(), c.pixels);
        EXPECT_EQ(QFontInfo(view.font()).fixedPitch(), c.fixedPitch) << c.code;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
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
    const std::string text = "no\u00a0break\u2003space\ttab\nsecond line";
    TextEditorPane editor(text, [&](std::string edited) { edits.push_back(std::move(edited)); });
    EXPECT_EQ(editor.text(), text) << "no-break spaces stay what they are";
    EXPECT_TRUE(edits.empty());

    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral("!"));
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), text + "!");

    edits.clear();
    editor.setText("from the model");
    EXPECT_EQ(editor.text(), "from the model");
    EXPECT_TRUE(edits.empty()) << "a text set from outside is not reported back";
}

} // namespace
} // namespace ostrel::test
