/*
 * Drives SelectionContent with a fake selection owner and checks how its targets turn into
 * pasteboard items. The fake logs each request, so the tests pin down when the owner is asked as
 * well as what comes out: the target list first, then text/uri-list when items are built, and
 * other data only when an item's data() is called. The last test puts readSnapshot and
 * CaptureRules on top and checks that refused copies stop that sequence early.
 */
#include "clipboard/SelectionContent.h"
#include "clipboard/SnapshotReading.h"
#include "clip/PasteboardType.h"

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

using Types = std::vector<std::string>;

// An owner with fixed targets that records what was asked of it.
class RecordingSource final : public SelectionSource {
public:
    explicit RecordingSource(std::vector<std::pair<std::string, std::string>> targets) : targets_(std::move(targets)) {}

    // Listing is logged as "TARGETS", so a test can tell how often it happened. TARGETS and
    // TIMESTAMP come back besides the fixed targets, and no test expects a type for them.
    std::vector<std::string> targets() override {
        asked.push_back("TARGETS");
        std::vector<std::string> names{"TARGETS", "TIMESTAMP"};
        for (const auto& t : targets_) names.push_back(t.first);
        return names;
    }

    // The request is logged before the lookup, so a refused read shows up too. The limit is held
    // against the raw bytes, before any conversion: exactly maxBytes passes, one more gives
    // nullopt.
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
constexpr std::size_t maxFiles = 3;

// The SelectionContent is gone when this returns, while the tests go on calling data() on the
// items, so the items must not depend on it. listLimit is separate from the limit given to each
// data() call.
std::vector<std::unique_ptr<PasteboardItem>> selectionItems(std::shared_ptr<SelectionSource> source, std::int64_t listLimit) {
    return SelectionContent(std::move(source), listLimit, maxFiles).items();
}

TEST(SelectionContentTest, OneItemWithEveryTypeOnce) {
    auto source = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"text/html", "<b>x</b>"}, {"UTF8_STRING", "x"}, {"STRING", "x"}, {"text/plain", "x"},
        {"application/x-private", "p"}, {"x-kde-passwordManagerHint", "secret"}});
    auto items = selectionItems(source, limit);
    ASSERT_EQ(items.size(), 1u);
    // UTF8_STRING, STRING and text/plain fold into one plain-text type, placed where the first of
    // them was offered. The private target keeps its own name.
    EXPECT_EQ(items[0]->types(), (Types{"public.html", "public.utf8-plain-text", "application/x-private",
                                       "org.nspasteboard.ConcealedType"}));
    EXPECT_EQ(source->asked, Types{"TARGETS"}) << "listing reads nothing but the list of files";
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", limit), toBytes("x"));
    EXPECT_EQ(source->asked, (Types{"TARGETS", "UTF8_STRING"})) << "the first offered target of the table wins";
    EXPECT_EQ(items[0]->data("public.png", limit), std::nullopt);
    EXPECT_EQ(source->asked.size(), 2u) << "a type the item does not offer is never asked for";
}

TEST(SelectionContentTest, EachFileIsAnItem) {
    auto source = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"x-special/gnome-copied-files", "copy\nfile:///a"},
        {"text/uri-list", "file:///a\r\nhttps://example.org/\r\nfile:///b\r\nfile:///c\r\n"},
        {"UTF8_STRING", "/a\n/b\n/c"}});
    SelectionContent content(source, limit, maxFiles);
    // text/uri-list has no entry here because only its contents tell whether it stands for files,
    // a web address or both.
    EXPECT_EQ(content.offeredTypes(), (Types{"x-special/gnome-copied-files", "public.utf8-plain-text"}));
    EXPECT_EQ(source->asked, Types{"TARGETS"}) << "the offered types come from the targets alone";
    auto items = content.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(source->asked, (Types{"TARGETS", "text/uri-list"})) << "the targets are asked for once";
    // The file and web types stand where text/uri-list was offered, between the other two. The web
    // address makes no item of its own but joins the first file's, which is why four list entries
    // give three items.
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

TEST(SelectionContentTest, WebURLComesFromTheListElseFromMozURL) {
    auto listed = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
        {"text/x-moz-url", "https://moz.example/\ntitle"}, {"text/uri-list", "https://list.example/\r\n"}});
    auto items = selectionItems(listed, limit);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->types(), (Types{"public.url"}));
    EXPECT_EQ(items[0]->data("public.url", limit), toBytes("https://list.example/"));

    auto mozOnly = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"text/x-moz-url", "https://moz.example/\ntitle"}});
    items = selectionItems(mozOnly, limit);
    ASSERT_EQ(items.size(), 1u);
    // A text/x-moz-url value is an address and a title on separate lines; the title is dropped.
    EXPECT_EQ(items[0]->data("public.url", limit), toBytes("https://moz.example/"));
}

TEST(SelectionContentTest, NothingToListGivesNoItems) {
    auto none = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{});
    EXPECT_TRUE(selectionItems(none, limit).empty());
    // A line starting with # is a comment in this format, so the list is offered but has no
    // entries.
    auto emptyList = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"text/uri-list", "# nothing\r\n"}});
    EXPECT_TRUE(selectionItems(emptyList, limit).empty());
}

TEST(SelectionContentTest, SizeLimitHoldsAfterConversion) {
    // Three Latin-1 bytes become five UTF-8 bytes.
    auto source = std::make_shared<RecordingSource>(
        std::vector<std::pair<std::string, std::string>>{{"STRING", "\xE9\xE9x"}, {"text/html", "12345"}});
    auto items = selectionItems(source, limit);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", 5), toBytes("\xC3\xA9\xC3\xA9x"));
    // The 3 raw bytes are within a limit of 4, so the source would hand them over; the refusal has
    // to come from measuring the 5 converted bytes.
    EXPECT_EQ(items[0]->data("public.utf8-plain-text", 4), std::nullopt);
    EXPECT_EQ(items[0]->data("public.html", 5), toBytes("12345"));
    EXPECT_EQ(items[0]->data("public.html", 4), std::nullopt);
}

TEST(SelectionContentTest, AListOfMoreFilesThanTheLimitBringsNoFiles) {
    const auto list = [](int files) {
        std::string text = "https://example.org/\r\n";
        for (int i = 0; i < files; ++i) text += "file:///f" + std::to_string(i) + "\r\n";
        return text;
    };
    for (const int files : {3, 4}) {
        auto source = std::make_shared<RecordingSource>(std::vector<std::pair<std::string, std::string>>{
            {"text/uri-list", list(files)}, {"UTF8_STRING", "the paths"}});
        auto items = selectionItems(source, limit);
        // With 3 files the list has four entries and still passes, so the web address does not
        // count towards maxFiles. With 4 files none are taken, not even the first three, and a
        // single item is left with the address and the text.
        const bool taken = files <= static_cast<int>(maxFiles);
        ASSERT_EQ(items.size(), taken ? 3u : 1u) << files;
        EXPECT_EQ(items[0]->types(), taken ? (Types{"public.file-url", "public.url", "public.utf8-plain-text"})
                                           : (Types{"public.url", "public.utf8-plain-text"}))
            << files;
    }
}

// What a capture asks of an owner whose copy is not to be recorded: its list of targets at most, never
// its list of files nor anything else.
TEST(SelectionContentTest, ACopyNotToBeRecordedIsReadNoFurtherThanItsTargets) {
    const std::vector<std::pair<std::string, std::string>> files{
        {"text/uri-list", "file:///home/u/passwords.kdbx\r\n"}, {"UTF8_STRING", "/home/u/passwords.kdbx"}};
    const auto with = [&](std::string target) {
        auto targets = files;
        targets.emplace_back(std::move(target), "1");
        return targets;
    };
    const CaptureRules rules(limit, {"org.example.Private"});
    const SourceApp ignored{"org.example.Private", "Private"};
    const SourceApp editor{"org.example.Editor", "Editor"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> targets;
        SourceApp source;
        Types asked;
    };
    // The two marked copies are refused on the target names alone, without reading the marker's
    // value. The ignored application is known from its SourceApp, so the log stays empty: not even
    // the targets are requested.
    const Case cases[] = {
        {"a password manager's secret", with("x-kde-passwordManagerHint"), editor, {"TARGETS"}},
        {"content this program wrote back", with(std::string(PasteboardType::ostrelRestored)), editor, {"TARGETS"}},
        {"a copy from an ignored application", files, ignored, {}},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<RecordingSource>(c.targets);
        SelectionContent content(source, limit, maxFiles);
        EXPECT_TRUE(readSnapshot(content, rules, c.source, {}).items.empty()) << c.name;
        EXPECT_EQ(source->asked, c.asked) << c.name;
    }

    auto source = std::make_shared<RecordingSource>(files);
    SelectionContent content(source, limit, maxFiles);
    EXPECT_EQ(readSnapshot(content, rules, editor, {}).items.size(), 1u) << "the same files from an editor";
    // Without a marker the same files are read in full. The list appears once, so the file's own
    // data comes from that earlier read.
    EXPECT_EQ(source->asked, (Types{"TARGETS", "text/uri-list", "UTF8_STRING"}));
}

} // namespace
} // namespace ostrel
