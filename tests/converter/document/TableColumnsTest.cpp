#include "document/TableColumns.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace ostrel {
namespace {

// Laid out in points, as the typesetter lays documents out.
constexpr double room = 400;
constexpr double padding = 4;  // format units, 3 points

struct Laid {
    std::vector<double> shares;  // of the table, in percent
    double width = 0;            // of the table, in percent of the room
    std::vector<double> words;   // the width of each word as the layout measures it, in points
};

// A document of one table of one row whose columns take `shares` (percent) of a table `width`
// percent of the room wide, holding `words`; its columns as keepColumnsAsWideAsTheirWords leaves them.
Laid fitted(const std::vector<double>& shares, double width, const std::vector<QString>& words, QFont font) {
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    QPdfWriter device(&output);
    device.setResolution(72);
    QTextDocument document;
    document.setDefaultFont(font);
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(padding);
    QList<QTextLength> constraints;
    for (double share : shares) constraints.append(QTextLength(QTextLength::PercentageLength, share));
    format.setColumnWidthConstraints(constraints);
    format.setWidth(QTextLength(QTextLength::PercentageLength, width));
    QTextCursor cursor(&document);
    QTextTable* table = cursor.insertTable(1, static_cast<int>(shares.size()), format);
    for (std::size_t i = 0; i < words.size(); ++i) table->cellAt(0, static_cast<int>(i)).firstCursorPosition().insertText(words[i]);
    keepColumnsAsWideAsTheirWords(document, room, device);
    Laid laid;
    for (const QString& word : words) laid.words.push_back(QFontMetricsF(font, &device).horizontalAdvance(word));
    for (const QTextLength& length : table->format().columnWidthConstraints()) laid.shares.push_back(length.rawValue());
    laid.width = table->format().width().rawValue();
    return laid;
}

TEST(TableColumnsTest, ColumnsNarrowerThanTheirWordsTakeWhatTheyNeedWhereThereIsRoom) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    font.setBold(true);
    struct Case {
        const char* name;
        std::vector<double> shares;
        double width;
        std::vector<QString> words;
        bool changed;
    };
    const Case cases[] = {
        {"the wide column gives up what the narrow ones need", {5, 5, 90}, 60, {"Description", "Quantity", "x"}, true},
        {"a table too narrow for its words grows", {50, 50}, 5, {"Description", "Quantity"}, true},
        {"columns wide enough are left alone", {30, 70}, 60, {"Item", "Price"}, false},
        {"words too long for the room side by side keep the shares", {50, 50}, 50,
         {QString(40, u'w'), QString(40, u'm')}, false},
    };
    for (const Case& c : cases) {
        const Laid laid = fitted(c.shares, c.width, c.words, font);
        ASSERT_EQ(laid.shares.size(), c.shares.size()) << c.name;
        if (!c.changed) {
            EXPECT_EQ(laid.shares, c.shares) << c.name;
            EXPECT_EQ(laid.width, c.width) << c.name;
            continue;
        }
        EXPECT_NEAR(std::accumulate(laid.shares.begin(), laid.shares.end(), 0.0), 100, 1e-6) << c.name;
        EXPECT_GE(laid.width, c.width) << c.name;
        EXPECT_LE(laid.width, 100) << c.name;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            const double column = laid.shares[i] / 100 * laid.width / 100 * room;
            EXPECT_GE(column, laid.words[i] + 2 * padding * 0.75) << c.name << ", column " << i;
        }
    }
    // The table that had room kept its width, its wide column giving up what the others needed.
    const Laid shared = fitted({5, 5, 90}, 60, {"Description", "Quantity", "x"}, font);
    EXPECT_EQ(shared.width, 60);
    EXPECT_LT(shared.shares[2], 90);
}

} // namespace
} // namespace ostrel
