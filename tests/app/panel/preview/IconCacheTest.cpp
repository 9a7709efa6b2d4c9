/*
 * Checks how IconCache spares its icon source repeated requests. The tests build a fresh
 * FakeIconSource, hand it to a cache and then read the request lists the fake recorded, so a hit
 * shows as a list that did not grow. Lookups go by application id, by file URL or by kind of file,
 * and the tests pin down what each is keyed by and which icon leaves once the limit is passed.
 */
#include "FakeIconSource.h"
#include "panel/preview/IconCache.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

URL fileURL(const std::string& path) { return *URL::parse("file://" + path); }

TEST(IconCacheTest, AsksTheDesktopOncePerIconWhileItIsCached) {
    FakeIconSource source;
    source.installed = {"org.gnome.TextEditor"};
    IconCache cache(source);

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cache.app("org.gnome.TextEditor").has_value());
        EXPECT_FALSE(cache.file(fileURL("/tmp/a.txt")).isNull());
    }
    EXPECT_EQ(source.applicationRequests, std::vector<std::string>{"org.gnome.TextEditor"});
    EXPECT_EQ(source.fileRequests, std::vector<QString>{QStringLiteral("/tmp/a.txt")});
}

TEST(IconCacheTest, AnApplicationThatIsNotInstalledIsAskedForAgainAndShownOnceInstalled) {
    FakeIconSource source;
    IconCache cache(source);

    EXPECT_FALSE(cache.app(std::nullopt).has_value());
    EXPECT_TRUE(source.applicationRequests.empty()) << "an absent id asks nothing";

    EXPECT_FALSE(cache.app("org.example.Gone").has_value());
    EXPECT_FALSE(cache.app("org.example.Gone").has_value());
    EXPECT_EQ(source.applicationRequests.size(), 2u) << "absent answers are not cached";

    source.installed.insert("org.example.Gone");
    // The first lookup after installing makes the third request and its icon is kept, so the
    // second adds none.
    EXPECT_TRUE(cache.app("org.example.Gone").has_value());
    EXPECT_TRUE(cache.app("org.example.Gone").has_value());
    EXPECT_EQ(source.applicationRequests.size(), 3u);
}

TEST(IconCacheTest, ApplicationAndFileIconsOfTheSameNameAreKeptApart) {
    FakeIconSource source;
    // The id looks like a path so that both lookups use the very same string; with a shared key
    // the file lookup would hit the application's icon and fileRequests would stay empty.
    source.installed = {"/tmp/same"};
    IconCache cache(source);

    cache.app("/tmp/same");
    cache.file(fileURL("/tmp/same"));
    cache.app("/tmp/same");
    cache.file(fileURL("/tmp/same"));
    EXPECT_EQ(source.applicationRequests.size(), 1u);
    EXPECT_EQ(source.fileRequests.size(), 1u);
}

TEST(IconCacheTest, FileIconsAreKeyedByTheDecodedPath) {
    FakeIconSource source;
    IconCache cache(source);
    // %20 decodes to a space, so both URLs give the key "/tmp/a b.txt" and the second lookup is a
    // hit.
    cache.file(fileURL("/tmp/a%20b.txt"));
    cache.file(fileURL("/tmp/a b.txt"));
    EXPECT_EQ(source.fileRequests, std::vector<QString>{QStringLiteral("/tmp/a b.txt")});
}

TEST(IconCacheTest, FilesOfOneKindShareOneIconToldByTheirNamesAlone) {
    FakeIconSource source;
    IconCache cache(source);
    struct Case {
        const char* path;
        bool folder;
        const char* type;
    };
    // The extension counts regardless of case, the folder flag wins over the name, so photos.pdf
    // is a directory, and an unknown extension falls back to application/octet-stream.
    const Case cases[] = {
        {"/home/a/report.pdf", false, "application/pdf"},
        {"/elsewhere/REPORT 2.PDF", false, "application/pdf"},
        {"/home/a/notes.txt", false, "text/plain"},
        {"/home/a/photos", true, "inode/directory"},
        {"/home/a/photos.pdf", true, "inode/directory"},
        {"/home/a/no-such-extension.zzzq", false, "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_FALSE(cache.kind(QString::fromLatin1(c.path), c.folder).isNull()) << c.path;
    for (int i = 0; i < 1000; ++i) cache.kind(QStringLiteral("/many/file%1.pdf").arg(i), false);
    // 1006 lookups leave four requests, in the order in which each type first came up.
    EXPECT_EQ(source.typeRequests, (std::vector<QString>{QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
                                                         QStringLiteral("inode/directory"),
                                                         QStringLiteral("application/octet-stream")}));
    EXPECT_TRUE(source.fileRequests.empty()) << "no file is looked at";
}

TEST(IconCacheTest, BeyondTheLimitTheLeastRecentlyUsedIconGoesAndIsAskedForAgain) {
    FakeIconSource source;
    IconCache cache(source);
    const auto path = [](int i) { return "/files/" + std::to_string(i); };

    for (int i = 0; i < IconCache::countLimit; ++i) cache.file(fileURL(path(i)));
    // Touching the first keeps it; the second becomes the least recently used.
    cache.file(fileURL(path(0)));
    EXPECT_EQ(source.fileRequests.size(), 200u) << "200 icons fit";

    // The 201st icon pushes out number 1, because number 0 was touched just before.
    cache.file(fileURL(path(200)));
    EXPECT_EQ(source.fileRequests.size(), 201u);

    cache.file(fileURL(path(0)));
    EXPECT_EQ(source.fileRequests.size(), 201u) << "the recently used icon stayed";
    cache.file(fileURL(path(1)));
    EXPECT_EQ(source.fileRequests.size(), 202u) << "the evicted icon is asked for again";
    cache.file(fileURL(path(1)));
    EXPECT_EQ(source.fileRequests.size(), 202u) << "and cached again";
}

} // namespace
} // namespace ostrel
