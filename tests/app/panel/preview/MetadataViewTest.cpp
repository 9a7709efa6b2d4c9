/*
 * Checks the texts MetadataView writes about a history entry, then the labels it puts them in.
 * copiedText, detail and sizeText are called directly with tables of inputs, in fixed locales and
 * a fixed time zone, so the strings do not depend on the machine's settings. The fixture tests
 * further down call display on a real view and read its labels back by object name.
 */
#include "PreviewFixture.h"

#include "panel/preview/MetadataView.h"

namespace ostrel::test {
namespace {

const DateTimeText berlin("en_GB", "Europe/Berlin");
const icu::Locale english("en_GB");

// The default of 2048 bytes is what reads as "2 kB" in the expected details below.
ClipItem entry(ClipKind kind, std::int64_t byteSize = 2048) {
    ClipItem item;
    item.id = 1;
    item.kind = kind;
    item.lastCopiedAt = monday;
    item.copyCount = 1;
    item.byteSize = byteSize;
    return item;
}

// The counts are independent of the one-character text, so the expected details show that they are
// taken from the content and not recounted. Text takes lines before characters, the reverse of the
// parameters here.
PreviewContent textContent(std::int64_t characters, std::int64_t lines) {
    return {PreviewContent::Text{"…", lines, characters, false}};
}

PreviewContent filesContent(int count) {
    PreviewContent::Files files;
    for (int i = 0; i < count; ++i) files.urls.push_back(*URL::parse("file:///tmp/" + std::to_string(i)));
    return {files};
}

// No count is shown below two, and 12345 stays without a separator, unlike the 1,234 in the detail
// text.
TEST(MetadataViewTest, CopiedTextAddsTheCountFromTwoCopiesOnWithoutGrouping) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "9 Dec 2024, 12:00"},
        {1, "9 Dec 2024, 12:00"},
        {2, "9 Dec 2024, 12:00 · 2 times"},
        {12345, "9 Dec 2024, 12:00 · 12345 times"},
    };
    for (const auto& [count, text] : cases) {
        ClipItem item = entry(ClipKind::text);
        item.copyCount = count;
        EXPECT_EQ(MetadataView::copiedText(item, berlin), text) << count;
    }
}

TEST(MetadataViewTest, DetailDescribesTheContentByItsCase) {
    ClipItem image = entry(ClipKind::image, 1'500'000);
    image.imageWidth = 1920;
    image.imageHeight = 1080;
    // Only the width is known, so the dimensions are dropped and the byte size remains alone.
    ClipItem imageWithoutSize = entry(ClipKind::image, 1'500'000);
    imageWithoutSize.imageWidth = 1920;

    struct Case {
        const char* name;
        ClipItem item;
        std::optional<PreviewContent> content;
        std::optional<std::string> detail;
    };
    // Without a preview, and for a link, a colour or unavailable content, there is no detail at
    // all. Files give only their number, though their entry has a byte size too.
    const Case cases[] = {
        {"no preview yet", entry(ClipKind::text), std::nullopt, std::nullopt},
        {"one line", entry(ClipKind::text), textContent(1234, 1), "1,234 characters · 1 line · 2 kB"},
        {"many lines", entry(ClipKind::text), textContent(1, 4321), "1 characters · 4,321 lines · 2 kB"},
        {"image", image, PreviewContent{PreviewContent::Image{}}, "1920 × 1080 pixels · 1.5 MB"},
        {"image without height", imageWithoutSize, PreviewContent{PreviewContent::Image{}}, "1.5 MB"},
        {"one file", entry(ClipKind::file), filesContent(1), "1 file"},
        {"three files", entry(ClipKind::file), filesContent(3), "3 files"},
        {"link", entry(ClipKind::link), PreviewContent{PreviewContent::Link{*URL::parse("https://a.example")}}, std::nullopt},
        {"colour", entry(ClipKind::color), PreviewContent{PreviewContent::Color{"#ff0000", Qt::red}}, std::nullopt},
        {"unavailable", entry(ClipKind::image), PreviewContent{PreviewContent::Unavailable{}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MetadataView::detail(c.item, c.content, english), c.detail) << c.name;
}

// A kilobyte is 1,000 bytes here and is rounded to a whole number: 2'048 gives 2 kB, and 999'499,
// or 999.499 kB, gives 999 kB. 1.5 MB keeps one decimal and 2.34 GB two.
TEST(MetadataViewTest, SizesAreWrittenInDecimalUnitsWithMoreDecimalsForLargerUnits) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1'000, "1 kB"},
        {2'048, "2 kB"},
        {999'499, "999 kB"},
        {1'500'000, "1.5 MB"},
        {2'340'000'000, "2.34 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(MetadataView::sizeText(bytes, english), text) << bytes;
    EXPECT_EQ(MetadataView::sizeText(1'500'000, icu::Locale("de_DE")), "1,5 MB");
}

// MetadataView needs an icon cache; PreviewWorld supplies one over a fake source, new for each
// test.
class MetadataViewRowsTest : public ::testing::Test, public PreviewWorld {};

TEST_F(MetadataViewRowsTest, ShowsTheSourceWithItsIconWhenInstalledElseUnknown) {
    iconSource.installed = {"org.gnome.TextEditor"};
    struct Case {
        const char* name;
        SourceApp source;
        bool icon;
        const char* shown;
    };
    const Case cases[] = {
        {"installed", {"org.gnome.TextEditor", "Text Editor"}, true, "Text Editor"},
        {"uninstalled", {"org.example.Gone", "Gone"}, false, "Gone"},
        {"nameless", {std::nullopt, std::nullopt}, false, "Unknown"},
    };
    for (const auto& c : cases) {
        MetadataView view(icons);
        ClipItem item = entry(ClipKind::text);
        item.source = c.source;
        view.display(item, std::nullopt, berlin);
        // isShown asks what would be visible if the window were shown, so the view need not be put
        // on screen.
        EXPECT_EQ(isShown(child<QLabel>(view, "sourceIcon")), c.icon) << c.name;
        EXPECT_EQ(text(child<QLabel>(view, "source")), c.shown) << c.name;
        EXPECT_EQ(text(child<QLabel>(view, "copied")), "9 Dec 2024, 12:00") << c.name;
    }
}

TEST_F(MetadataViewRowsTest, TheContentRowAppearsOnceAPreviewIsThereAndNeverReadsMarkup) {
    MetadataView view(icons);
    ClipItem item = entry(ClipKind::text);
    item.source = {"x", "<b>Bold</b> &amp; app"};
    view.display(item, std::nullopt, berlin);
    EXPECT_FALSE(isShown(child<QLabel>(view, "content")));

    // The same view is filled a second time, so the row has to change from hidden to shown.
    view.display(item, textContent(3, 1), berlin);
    EXPECT_TRUE(isShown(child<QLabel>(view, "content")));
    EXPECT_EQ(text(child<QLabel>(view, "content")), "3 characters · 1 line · 2 kB");
    // The label returns the same string whether or not it renders it as markup, so the format is
    // checked as well.
    EXPECT_EQ(child<QLabel>(view, "source")->textFormat(), Qt::PlainText);
    EXPECT_EQ(text(child<QLabel>(view, "source")), "<b>Bold</b> &amp; app");
}

} // namespace
} // namespace ostrel::test
