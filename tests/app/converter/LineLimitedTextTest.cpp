/*
 * Checks text that is shortened in the middle to fit a number of lines, first through the static
 * fitting function and then through the widget inside a Qt layout. A separate line counter
 * measures the fitted text, so the result is not judged by the code that produced it. Exact
 * strings would depend on the installed fonts, so the tests check line counts, the two ends and
 * the ellipsis instead.
 */
#include "converter/LineLimitedText.h"

#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// How many lines the text takes at this width.
int lines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside, so it counts as several lines rather than as
    // one that overflows.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine, because it decides where the next
        // line begins.
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

TEST(LineLimitedTextTest, TextThatNeedsTooManyLinesIsShortenedInTheMiddle) {
    QFont font;
    font.setPixelSize(12);
    const QString longText = QStringLiteral("clip.mov: The movie can't be read, it may be damaged or in a format that "
                                            "this system does not know (and 12 more)");
    for (const int maxLines : {1, 2, 3}) {
        SCOPED_TRACE(maxLines);
        const QString shown = LineLimitedText::fitted(longText, font, 120, maxLines);
        // Together with the last check in this loop, this pins the result to exactly maxLines
        // lines, so text cut far too short fails as well.
        EXPECT_LE(lines(shown, font, 120), maxLines);
        EXPECT_LT(shown.size(), longText.size());
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_TRUE(shown.startsWith(QStringLiteral("cl")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("e)"))) << "the end stays readable";
        // As much as fits: one more character of the text would need another line.
        EXPECT_GT(lines(shown, font, 120), maxLines - 1);
    }
    EXPECT_EQ(LineLimitedText::fitted(longText, font, 120, 0), longText) << "no limit";
    EXPECT_EQ(LineLimitedText::fitted(QStringLiteral("short"), font, 120, 1), QStringLiteral("short"));
    // A character of two UTF-16 units is never cut in half.
    const QString emoji = QString(40, QChar(u'x')) + QString::fromUtf8("\U0001F600\U0001F600\U0001F600") + QString(40, QChar(u'y'));
    const QString shown = LineLimitedText::fitted(emoji, font, 60, 2);
    // The three emoji fill units 40 to 45 of 86, around the middle where the cut falls. Each high
    // surrogate must have its low one right after it, and each low one its high one right before.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].isHighSurrogate()) {
            EXPECT_TRUE(i + 1 < shown.size() && shown[i + 1].isLowSurrogate());
        }
        if (shown[i].isLowSurrogate()) {
            EXPECT_TRUE(i > 0 && shown[i - 1].isHighSurrogate());
        }
    }
}

TEST(LineLimitedTextTest, ALayoutGivesItTheHeightOfItsLines) {
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new LineLimitedText(3, &box);
    QFont font;
    font.setPixelSize(12);
    text->setFont(font);
    text->setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    column->addWidget(text);
    // The stretch takes up the rest of the 400 pixels, so the text keeps the height it asks for
    // instead of filling the box.
    column->addStretch(1);
    box.resize(90, 400);
    // The box is never shown, so the layout is carried out here directly instead of waiting for
    // events.
    column->activate();
    const int oneLine = QFontMetrics(font).height();
    EXPECT_GT(text->height(), 2 * oneLine) << "three lines, not one";
    EXPECT_EQ(text->height(), text->heightForWidth(90));
    EXPECT_EQ(text->shownText(), LineLimitedText::fitted(text->text(), font, 90, 3));
}

} // namespace
} // namespace ostrel
