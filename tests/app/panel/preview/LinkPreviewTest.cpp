/*
 * Checks what LinkPreview shows for a URL and what it hands to the desktop when its button is
 * clicked. One address takes different forms on the way: the title decodes the host, the address
 * label keeps the text as given, and the opened URL must keep its escapes.
 */
#include "PreviewFixture.h"

#include "panel/preview/LinkPreview.h"

namespace ostrel::test {
namespace {

using preview::LinkPreview;

TEST(LinkPreviewTest, TitleIsTheDecodedHostOrTheWholeAddressWithoutOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/a/b?c=1", "example.com"},
        {"https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
        {"https://b%C3%BCcher.example/path", "bücher.example"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file:///tmp/a.txt", "file:///tmp/a.txt"},
    };
    for (const auto& [address, title] : cases) {
        EXPECT_EQ(LinkPreview::title(*URL::parse(address)).toStdString(), title) << address;
    }
}

TEST(LinkPreviewTest, ShowsTheAddressAsPlainTextAndOpensItInTheBrowser) {
    FakeDesktopServices desktop;
    const std::string address = "https://b%C3%BCcher.example/<b>x</b>?q=a%20b";
    LinkPreview view(*URL::parse(address), desktop);
    EXPECT_EQ(text(child<QLabel>(view, "title")), "bücher.example");
    auto* shown = child<QLabel>(view, "address");
    EXPECT_EQ(text(shown), address);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shown->textInteractionFlags() & Qt::TextSelectableByMouse);

    child<QAbstractButton>(view, "open")->click();
    ASSERT_EQ(desktop.opened.size(), 1u);
    const QUrl& opened = desktop.opened[0];
    EXPECT_EQ(opened.scheme().toStdString(), "https");
    // Both hosts go through QUrl, so the comparison does not depend on how QUrl holds an
    // international name.
    EXPECT_EQ(opened.host(QUrl::FullyDecoded), QUrl(QStringLiteral("https://bücher.example")).host(QUrl::FullyDecoded));
    EXPECT_EQ(opened.path(QUrl::FullyEncoded).toStdString(), "/%3Cb%3Ex%3C/b%3E");
    // An escape encoded twice would read %2520 here.
    EXPECT_EQ(opened.query(QUrl::FullyEncoded).toStdString(), "q=a%20b");
}

} // namespace
} // namespace ostrel::test
