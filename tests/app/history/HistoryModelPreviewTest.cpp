/*
 * Tests the preview the history model shows, first by calling makePreview() with a kind and a
 * snapshot, then through the whole model as the focus moves. There a colour or link whose title
 * parses is shown at once; other entries wait 40 ms after the last move, then fetch a snapshot and
 * build the preview as background work. The old preview stays meanwhile, and a result for an entry
 * no longer in focus is dropped.
 */
#include "HistoryModelFixture.h"

#include "PictureRecipe.h"
#include "clip/SQLiteDatabase.h"

#include <filesystem>
#include <sstream>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// One line that tells the content apart from every other.
std::string describe(const PreviewContent& content) {
    std::ostringstream out;
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PreviewContent::Text>) {
                out << "text \"" << value.text << "\" lines " << value.lineCount << " chars " << value.characterCount
                    << (value.looksLikeCode ? " code" : "");
            } else if constexpr (std::is_same_v<T, PreviewContent::Link>) {
                out << "link " << value.url.string();
            } else if constexpr (std::is_same_v<T, PreviewContent::Color>) {
                out << "color " << value.text;
            } else if constexpr (std::is_same_v<T, PreviewContent::Image>) {
                out << "image " << value.image.width() << "x" << value.image.height();
            } else if constexpr (std::is_same_v<T, PreviewContent::Files>) {
                out << "files";
                for (const auto& url : value.urls) out << " " << url.string();
            } else {
                out << "unavailable";
            }
        },
        content.value);
    return out.str();
}

ClipItem itemOf(ClipKind kind, std::string title = "title") {
    // The default title differs from the snapshots' texts, so a preview made from the title would
    // fail the comparison.
    ClipItem item;
    item.id = 1;
    item.kind = kind;
    item.title = std::move(title);
    return item;
}

Bytes damagedPNG() {
    Bytes png = makePNG(30, 20);
    // Keeps the first half of the bytes, so the data breaks off before the closing chunk.
    png.resize(png.size() / 2);
    return png;
}

TEST(HistoryModelMakePreviewTest, ContentByKind) {
    namespace PT = PasteboardType;
    struct Case {
        const char* name;
        ClipKind kind;
        ClipSnapshot snapshot;
        std::string expected;
    };
    // CR LF counts as one character and adds no line: a, CR LF, tab, b, CR LF, c are 6 characters
    // on 1 line, where the LF form has 3 lines. In the ill-formed text \xe9 gives one U+FFFD and
    // \xe0\x80 gives two, since \x80 cannot follow \xe0; with "caf", the space and "!" that makes
    // 8 characters.
    const Case cases[] = {
        {"text", ClipKind::text, textSnapshot("a\n\tb\nc"), "text \"a\n\tb\nc\" lines 3 chars 6 code"},
        {"CR LF lines", ClipKind::text, textSnapshot("a\r\n\tb\r\nc"), "text \"a\r\n\tb\r\nc\" lines 1 chars 6"},
        {"empty plain text (a lost blob)", ClipKind::text, textSnapshot(""), "text \"\" lines 1 chars 0"},
        {"no plain text", ClipKind::text, ClipSnapshot{{{rep(PT::html, "<b>x</b>")}}}, "unavailable"},
        {"not UTF-8: U+FFFD for each ill-formed sequence", ClipKind::text, textSnapshot("caf\xe9 \xe0\x80!"),
         "text \"caf\uFFFD \uFFFD\uFFFD!\" lines 1 chars 8"},
        {"the first plain text wins", ClipKind::text,
         ClipSnapshot{{{rep(PT::html, "h"), rep(PT::plainText, "one")}, {rep(PT::plainText, "two")}}},
         "text \"one\" lines 1 chars 3"},
        {"colour shown as text", ClipKind::color, textSnapshot("#12345"), "text \"#12345\" lines 1 chars 6"},
        {"link: the full address", ClipKind::link, textSnapshot(" https://example.com/a?b=c \n"),
         "link https://example.com/a?b=c"},
        {"link that does not parse", ClipKind::link, textSnapshot("http://[::1"), "text \"http://[::1\" lines 1 chars 11"},
        {"image", ClipKind::image, ClipSnapshot{{{rep(PT::png, makePNG(30, 20))}}}, "image 30x20"},
        {"damaged PNG, good TIFF", ClipKind::image,
         ClipSnapshot{{{rep(PT::png, damagedPNG()), rep(PT::tiff, makeTIFF(12, 34))}}}, "image 12x34"},
        {"JPEG only", ClipKind::image, ClipSnapshot{{{rep(PT::jpeg, makeJPEG(40, 20, 6))}}}, "image 20x40"},
        {"large image", ClipKind::image, ClipSnapshot{{{rep(PT::png, makePNG(3200, 1000))}}}, "image 1600x500"},
        {"no readable image", ClipKind::image, ClipSnapshot{{{rep(PT::png, damagedPNG()), rep(PT::plainText, "x")}}},
         "unavailable"},
        {"files in item order", ClipKind::file,
         ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/a%20b.txt")},
                       {rep(PT::plainText, "no URL here")},
                       {rep(PT::fileURL, "file:///tmp/c.txt"), rep(PT::fileURL, "file:///tmp/ignored.txt")}}},
         "files file:///tmp/a%20b.txt file:///tmp/c.txt"},
        {"undecodable and unparsable file URLs skipped", ClipKind::file,
         ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/\xff")}, {rep(PT::fileURL, "file://host:port/x")},
                       {rep(PT::fileURL, "file:///tmp/d.txt")}}},
         "files file:///tmp/d.txt"},
        {"no file URL left", ClipKind::file, ClipSnapshot{{{rep(PT::fileURL, "\xfe\xff")}}}, "unavailable"},
    };
    for (const auto& c : cases) {
        // The kind chooses what is looked for in the snapshot. An image falls back from a damaged
        // PNG to the TIFF, and 3200x1000 is halved to 1600x500. Files give at most one URL for
        // each item, and a bad URL drops out without spoiling the rest.
        EXPECT_EQ(describe(HistoryModel::makePreview(itemOf(c.kind), c.snapshot)), c.expected) << c.name;
    }
}

TEST(HistoryModelMakePreviewTest, ALongTextIsCutButCountedWhole) {
    std::string text;
    for (int i = 0; i < 30'000; ++i) text += "abcd\n";
    const auto content = HistoryModel::makePreview(itemOf(ClipKind::text), textSnapshot(text));
    const auto* shown = std::get_if<PreviewContent::Text>(&content.value);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->characterCount, 150'000);
    EXPECT_EQ(shown->lineCount, 30'001);
    EXPECT_EQ(shown->text, text.substr(0, 100'000) + "\n\u2026");
}

class HistoryModelPreviewTest : public HistoryModelTest {
protected:
    // Gives an entry another kind in the database, as an older version of the program might have.
    void setKind(ClipID id, const char* kind) {
        // Opens a second connection to the store's file and changes the row's kind, not its
        // content. Call it before open(), so that the first load reads the new kind.
        SQLiteDatabase db((dir / "history.sqlite").string());
        db.prepare("UPDATE items SET kind = ? WHERE id = ?").bind({kind, id}).step();
    }
};

TEST_F(HistoryModelPreviewTest, MovingFasterThanThePauseFetchesOnlyWhereTheMoveStops) {
    const auto ids = addTexts(12);
    open();
    held.forgetCalls();
    for (int i = 0; i < 10; ++i) {
        model.moveSelection(1, false);
        // One millisecond short of the pause, and each move starts it again, so 390 ms go by
        // without a fetch. Ten moves from position 0 end at ids[10], "entry 11".
        clock.advance(39ms);
        settle();
    }
    EXPECT_TRUE(held.calls().empty());
    EXPECT_EQ(previewText(), "entry 1") << "the shown preview stays until the new one is ready";
    clock.advance(1ms);
    settle();
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"snapshot(" + std::to_string(ids[10]) + ")"}));
    EXPECT_EQ(previewText(), "entry 11");
}

TEST_F(HistoryModelPreviewTest, ColoursAndLinksAreShownAtOnceFromTheirTitles) {
    const ClipID colour = addText("#ff8800", 1);
    const ClipID link = addText("https://example.com/page", 2);
    open();
    held.forgetCalls();

    model.click(colour, 0);
    ASSERT_TRUE(model.preview());
    const auto* swatch = std::get_if<PreviewContent::Color>(&model.preview()->value);
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->text, "#ff8800");
    // ff is 255, 88 is 136 and 00 is 0; with no alpha given the colour is opaque.
    EXPECT_EQ(swatch->color, QColor::fromRgb(255, 136, 0, 255));

    model.click(link, 0);
    EXPECT_EQ(previewText(), "link https://example.com/page");
    settleWithPreview();
    EXPECT_TRUE(held.calls().empty());
}

TEST_F(HistoryModelPreviewTest, ColoursAndLinksWhoseTitlesDoNotParseAreLoaded) {
    const ClipID colour = addText("plain words", 1);
    const ClipID link = addText("http://[::1", 2);  // an unclosed IP literal
    // Neither title parses as the kind set here, so the model falls back to fetching the snapshot
    // and shows plain text.
    setKind(colour, "color");
    setKind(link, "link");
    open();
    model.click(colour, 0);
    settleWithPreview();
    EXPECT_EQ(previewText(), "plain words");
    model.click(link, 0);
    settleWithPreview();
    EXPECT_EQ(previewText(), "http://[::1");
    // One fetch for each entry: opening already loaded the colour entry, and clicking it again
    // fetches nothing more.
    EXPECT_EQ(held.callCount("snapshot"), 2u);
}

TEST_F(HistoryModelPreviewTest, OnlyTheFocusedEntrysPreviewIsPublished) {
    const auto ids = addTexts(2);
    const ClipID colour = addText("#00ff00", 3);
    open();
    model.click(ids[1], 0);
    // Ends the pause and, with the answer below, leaves the background work waiting, so a result
    // for ids[1] is still to come when the focus moves on to the colour.
    clock.advance(40ms);
    held.answerAll();
    ASSERT_EQ(clock.waitingWork(), 1u) << "the preview is being made";

    model.click(colour, 0);
    settle();
    EXPECT_EQ(previewText(), "color #00ff00");
}

TEST_F(HistoryModelPreviewTest, AFailedSnapshotKeepsThePreviewShown) {
    const auto ids = addTexts(2);
    open();
    held.fail("snapshot");
    model.click(ids[1], 0);
    settleWithPreview();
    EXPECT_EQ(previewText(), "entry 1");
    EXPECT_EQ(model.selection().focus(), ids[1]);
}

TEST_F(HistoryModelPreviewTest, ATextWhoseBlobIsLostShowsAsEmptyText) {
    // Ten bytes over the inline limit, so the text goes to a blob file. With that file removed
    // before open(), the entry shows an empty text and not "(unavailable)".
    const std::string large(ClipStore::inlineLimit + 10, 'x');
    addText(large);
    for (const auto& file : std::filesystem::directory_iterator(store.blobDirectory())) {
        std::filesystem::remove(file.path());
    }
    open();
    EXPECT_EQ(previewText(), "");
}

TEST_F(HistoryModelPreviewTest, ImagesArePreviewedThroughTheStore) {
    add(ClipSnapshot{{{rep(PasteboardType::png, makePNG(64, 32))}}});
    open();
    ASSERT_TRUE(model.preview());
    const auto* image = std::get_if<PreviewContent::Image>(&model.preview()->value);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image.size(), QSize(64, 32));
    // Two points near opposite ends of the top edge, so a blank or mirrored picture would fail.
    EXPECT_EQ(image->image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(image->image.pixelColor(60, 2), QColor(Qt::black));
}

} // namespace
} // namespace ostrel::test
