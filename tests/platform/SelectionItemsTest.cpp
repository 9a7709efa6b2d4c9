/*
 * Checks selectionItems, which turns a selection owner's targets into pasteboard items, against a
 * fake owner with fixed data. Building the items may read text/uri-list, since its entries decide
 * how many items there are; other data waits for data() on an item. The tests compare type order,
 * returned bytes and, in the first test, the log of reads.
 */
#include "clipboard/SelectionItems.h"

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

using Types = std::vector<std::string>;

// An owner with fixed targets that records what was asked of it.
class RecordingSource final : public SelectionSource {
public:
    explicit RecordingSource(std::vector<std::pair<std::string, std::string>> targets) : targets_(std::move(targets)) {}

    // Unlike read(), listing leaves no entry in the log, so an empty log means that no data was
    // fetched, not that the owner was left alone.
    std::vector<std::string> targets() override {
        std::vector<std::string> names{"TARGETS", "TIMESTAMP"};
        for (const auto& t : targets_) names.push_back(t.first);
        return names;
    }

    // Logging comes first, so requests that end in nullopt count as well. Sizes are compared
    // unconverted.
    std::optional<Bytes> read(const std::string& target, std::int64_t maxBytes) override {
        asked.push_back(target);
        for (const auto& [name, data] : targets_) {
            if (name == target && static_cast<std::int64_t>(data.size()) <= maxBytes) return toBytes(data);
        }
        return std::nullopt;
    }

    std::vector<std::string> asked;

private:
    std::vector<std::pair<std::string, std::string>> targets_;
};

constexpr std::int64_t limit = 1 << 20;

TEST(SelectionItemsTest, OneItemWithEveryTypeOnce) {
    auto source = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"text/html", "<b>x</b>"}, {"UTF8_STRING", "x"}, {"STRING", "x"}, {"text/plain", "x"},
        {"application/x-private", "p"}, {"x-kde-passwordManagerHint", "secret"}});
    auto items = selectionItems(source, limit);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->types(), (Types{"public.html", "public.utf8-plain-text", "application/x-private",
                                       "org.nspasteboard.ConcealedType"}));
    EXPECT_TRUE(source->asked.empty()) << "listing reads nothing but the list of files";
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", limit), toBytes("x"));
    // Three text targets were offered, but one read of UTF8_STRING is enough; STRING and
    // text/plain are not tried.
    EXPECT_EQ(source->asked, (Types{"UTF8_STRING"})) << "the first offered target of the table wins";
    EXPECT_EQ(items[0]->data("public.png", limit), std::nullopt);
    EXPECT_EQ(source->asked.size(), 1u) << "a type the item does not offer is never asked for";
}

TEST(SelectionItemsTest, EachFileIsAnItem) {
    auto source = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"x-special/gnome-copied-files", "copy\nfile:///a"},
        {"text/uri-list", "file:///a\r\nhttps://example.org/\r\nfile:///b\r\nfile:///c\r\n"},
        {"UTF8_STRING", "/a\n/b\n/c"}});
    auto items = selectionItems(source, limit);
    ASSERT_EQ(items.size(), 3u);
    // Besides its own file, the first item carries everything that is not a file: the copied-files
    // data, the web address and the text. The other two items have a single type each.
    EXPECT_EQ(items[0]->types(),
              (Types{"x-special/gnome-copied-files", "public.file-url", "public.url", "public.utf8-plain-text"}));
    EXPECT_EQ(items[1]->types(), (Types{"public.file-url"}));
    EXPECT_EQ(items[2]->types(), (Types{"public.file-url"}));
    EXPECT_EQ(items[0]->data("public.file-url", limit), toBytes("file:///a"));
    EXPECT_EQ(items[1]->data("public.file-url", limit), toBytes("file:///b"));
    EXPECT_EQ(items[2]->data("public.file-url", limit), toBytes("file:///c"));
    EXPECT_EQ(items[0]->data("public.url", limit), toBytes("https://example.org/"));
    EXPECT_EQ(items[1]->data("public.utf8-plain-text", limit), std::nullopt) << "later items hold only their file";
}

TEST(SelectionItemsTest, WebURLComesFromTheListElseFromMozURL) {
    auto listed = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"text/x-moz-url", "https://moz.example/\ntitle"}, {"text/uri-list", "https://list.example/\r\n"}});
    auto items = selectionItems(listed, limit);
    ASSERT_EQ(items.size(), 1u);
    // Both offered targets can give public.url, yet it is listed once, and the address comes from
    // the list although text/x-moz-url stands before it.
    EXPECT_EQ(items[0]->types(), (Types{"public.url"}));
    EXPECT_EQ(items[0]->data("public.url", limit), toBytes("https://list.example/"));

    auto mozOnly = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"text/x-moz-url", "https://moz.example/\ntitle"}});
    items = selectionItems(mozOnly, limit);
    ASSERT_EQ(items.size(), 1u);
    // Only the part before the line break is the address; "title" is left off.
    EXPECT_EQ(items[0]->data("public.url", limit), toBytes("https://moz.example/"));
}

TEST(SelectionItemsTest, NothingToListGivesNoItems) {
    // The fake still lists TARGETS and TIMESTAMP, which must not make an item by themselves.
    auto none = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{});
    EXPECT_TRUE(selectionItems(none, limit).empty());
    auto emptyList = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"text/uri-list", "# nothing\r\n"}});
    EXPECT_TRUE(selectionItems(emptyList, limit).empty());
}

TEST(SelectionItemsTest, SizeLimitHoldsAfterConversion) {
    // Three Latin-1 bytes become five UTF-8 bytes.
    auto source = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"STRING", "\xE9\xE9x"}, {"text/html", "12345"}});
    auto items = selectionItems(source, limit);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", 5), toBytes("\xC3\xA9\xC3\xA9x"));
    // Each \xE9 grows to two bytes, so the result has 2 + 2 + 1 = 5. At a limit of 4 the 3 raw
    // bytes would fit, and only a check after conversion can refuse them.
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", 4), std::nullopt);
    EXPECT_EQ(items[0]->data("public.html", 5), toBytes("12345"));
    EXPECT_EQ(items[0]->data("public.html", 4), std::nullopt);
}

} // namespace
} // namespace ostrel
