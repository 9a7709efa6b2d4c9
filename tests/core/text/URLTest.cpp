/*
 * Checks how a URL is split into parts, which texts are refused, and how file URLs yield a name.
 * Each accepted text must also come back unchanged as a string, whatever was decoded in its parts.
 */
#include "text/URL.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Opt = std::optional<std::string>;

TEST(URLTest, SplitsIntoParts) {
    struct Case {
        std::string_view text;
        Opt scheme, host, port;
        std::string path;
        Opt query, fragment;
    };
    // An absent part differs from an empty one: three slashes after file give an empty host, a
    // single slash gives none. A colon with no digits after it counts as no port. Only the path is
    // decoded, so %20 becomes a space there while the query keeps its escapes. A scheme cannot
    // start with a digit, so such a text becomes all path.
    const std::vector<Case> cases{
        {"https://user:pw@Example.com:8080/a/b%20c?x=1&y#top", "https", "Example.com", "8080", "/a/b c", "x=1&y", "top"},
        {"http://example.com", "http", "example.com", {}, "", {}, {}},
        {"http://example.com:/", "http", "example.com", {}, "/", {}, {}},
        {"http://[2001:db8::1]:443/x", "http", "2001:db8::1", "443", "/x", {}, {}},
        {"file:///home/u/a%20b.txt", "file", "", {}, "/home/u/a b.txt", {}, {}},
        {"file://localhost/etc/hosts", "file", "localhost", {}, "/etc/hosts", {}, {}},
        {"file:/tmp/x", "file", {}, {}, "/tmp/x", {}, {}},
        {"mailto:someone@example.com", "mailto", {}, {}, "someone@example.com", {}, {}},
        {"example.com/path", {}, {}, {}, "example.com/path", {}, {}},
        {"//cdn.example.com/x", {}, "cdn.example.com", {}, "/x", {}, {}},
        {"https://b\u00fccher.de/\u00e4 b?q=%zz", "https", "b\u00fccher.de", {}, "/\u00e4 b", "q=%zz", {}},
        {"a+b-c.d:rest", "a+b-c.d", {}, {}, "rest", {}, {}},
        {"1http://x", {}, {}, {}, "1http://x", {}, {}},
        {"https:", "https", {}, {}, "", {}, {}},
        {"http://h/100%", "http", "h", {}, "/100%", {}, {}},
    };
    for (const auto& c : cases) {
        const auto url = URL::parse(c.text);
        // Stops the test here, since the lines below would dereference an absent URL.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->string(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    }
}

TEST(URLTest, RejectsWhatCannotBeAURL) {
    // These cover a port with a letter, a bracketed host left open or followed by text, control
    // characters, ill-formed UTF-8 and an escaped NUL in a file path.
    for (std::string_view bad : {"", "http://example.com:80a/", "http://[::1/", "http://[::1]x/", "https://exa\tmple.com",
                                 "file:///tmp/a\n", "caf\xe9", "file:///etc/passwd%00.txt", "http://x/\x7f"}) {
        EXPECT_FALSE(URL::parse(bad)) << bad;
    }
    // A NUL escape is only refused where it would become a file system path.
    EXPECT_TRUE(URL::parse("https://example.com/a%00b"));
}

TEST(URLTest, FileURLsAndLastPathComponents) {
    struct Case {
        std::string_view text;
        bool isFile;
        std::string last;
    };
    // Trailing slashes are skipped before the name is taken, but a path of slashes alone gives "/"
    // and an empty path gives an empty name. The scheme is matched in either case.
    const std::vector<Case> cases{
        {"file:///home/u/R%C3%A9sum%C3%A9.pdf", true, "R\u00e9sum\u00e9.pdf"},
        {"FILE:///home/u/dir/", true, "dir"},
        {"file:///home/u/dir//", true, "dir"},
        {"file:///", true, "/"},
        {"file://host", true, ""},
        {"https://example.com/a/b.html?x#y", false, "b.html"},
        {"relative/name", false, "name"},
        {"file:///caf%E9", true, "caf\xe9"},  // file names are bytes
    };
    for (const auto& c : cases) {
        const auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->isFileURL(), c.isFile) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
    }
    // Only a percent sign with two hex digits after it is decoded; the first three escapes give A,
    // J and J, and the rest stays as it is.
    EXPECT_EQ(percentDecoded("%41%4a%4A%%4%g1%"), "AJJ%%4%g1%");
}

} // namespace
} // namespace ostrel
