/*
 * Checks how InputFile::detect turns a path into a kind, a type identifier and the path itself, or
 * into nothing when the input is unsupported. The main test is a table: each row may create a file
 * in a temporary folder, then detection runs on its path and the result is compared. It fixes the
 * order of evidence, with a telling extension first and the contents after it. The other tests
 * cover what a table of plain files cannot: a HEIC type that depends on the libvips build,
 * folders, pipes, devices, links and the exact spelling of the path.
 */
#include "vocabulary/InputFile.h"

#include "SampleFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>

namespace ostrel {
namespace {

struct Expected {
    InputKind kind;
    std::string type;
};

// One line of the table. An empty make creates no file, and an absent expected means detection
// must return nullopt.
struct Row {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    std::optional<Expected> expected;
};

// Returns a maker that produces its bytes only when a row runs. The makers below are namespace
// constants set up before main, so calling the generator here would use libvips during static
// initialisation.
std::function<void(const std::filesystem::path&)> content(std::function<Bytes()> bytes) {
    return [bytes](const std::filesystem::path& p) { test::writeFile(p, bytes()); };
}

// The entry name is captured by value, because the maker runs long after this call has returned.
std::function<void(const std::filesystem::path&)> zipWith(std::string entry) {
    return [entry](const std::filesystem::path& p) { test::writeZip(p, entry); };
}

const auto png = content([] { return test::vipsImage(".png"); });
const auto jpeg = content([] { return test::vipsImage(".jpg"); });
const auto text = content([] { return toBytes("Dear Ann,\nthe photos are attached.\n"); });
// Callable, unlike an empty function, but it leaves the path missing. Rows that use it are
// therefore judged by name alone.
const auto nothing = [](const std::filesystem::path&) {};

TEST(InputDetectionTest, KindsOfFilesMadeNow) {
    // Shared by Report.docx and Report, which must give the same answer whether the extension or
    // the zip entry decides.
    const Expected docx{InputKind::document, "org.openxmlformats.wordprocessingml.document"};
    // Names must be unique, since the rows share one folder and their files stay there until the
    // end. A row that needs a missing file, such as ghost.png, would otherwise find one left by an
    // earlier row.
    const std::vector<Row> rows{
        // By extension, in any letter case.
        {"photo.png", png, Expected{InputKind::image, "public.png"}},
        {"photo.JPG", jpeg, Expected{InputKind::image, "public.jpeg"}},
        {"anim.gif", content([] { return test::vipsImage(".gif"); }), Expected{InputKind::image, "com.compuserve.gif"}},
        {"scan.tif", content([] { return test::vipsImage(".tif"); }), Expected{InputKind::image, "public.tiff"}},
        {"web.webp", content([] { return test::vipsImage(".webp"); }), Expected{InputKind::image, "org.webmproject.webp"}},
        {"drawing.svg", content(test::svgDrawing), Expected{InputKind::svg, "public.svg-image"}},
        {"paper.pdf", content(test::pdfDocument), Expected{InputKind::pdf, "com.adobe.pdf"}},
        {"movie.mov", content([] { return test::isoMedia("qt  "); }), Expected{InputKind::video, "com.apple.quicktime-movie"}},
        {"clip.mp4", content([] { return test::isoMedia("isom"); }), Expected{InputKind::video, "public.mpeg-4"}},
        {"clip.mkv", nothing, Expected{InputKind::video, "org.matroska.mkv"}},
        {"song.mp3", content(test::mp3Sound), Expected{InputKind::audio, "public.mp3"}},
        {"voice.m4a", content([] { return test::isoMedia("M4A "); }), Expected{InputKind::audio, "com.apple.m4a-audio"}},
        {"tone.wav", content(test::wavSound), Expected{InputKind::audio, "com.microsoft.waveform-audio"}},
        {"tone.aif", content(test::aiffSound), Expected{InputKind::audio, "public.aiff-audio"}},
        {"Report.docx", zipWith("word/document.xml"), docx},
        {"old.doc", content(test::oleWordDocument), Expected{InputKind::document, "com.microsoft.word.doc"}},
        {"memo.rtf", content(test::rtfDocument), Expected{InputKind::document, "public.rtf"}},
        {"page.htm", content(test::htmlDocument), Expected{InputKind::document, "public.html"}},
        {"notes.txt", text, std::nullopt},
        {"bundle.zip", zipWith("readme.txt"), std::nullopt},
        {"sheet.csv", text, std::nullopt},
        // Image types that only blocked loaders read are not images, and nothing else either.
        {"scan.jp2", nothing, std::nullopt},
        {"banner.tga", nothing, std::nullopt},
        // The extension decides when it names a type, even against the contents.
        {"png-inside.jpg", png, Expected{InputKind::image, "public.jpeg"}},
        // A missing file is detected from its name alone.
        {"ghost.png", {}, Expected{InputKind::image, "public.png"}},
        // Without a telling extension the first bytes decide.
        {"photo", png, Expected{InputKind::image, "public.png"}},
        {"download.bin", jpeg, Expected{InputKind::image, "public.jpeg"}},
        {"drawing", content(test::svgDrawing), Expected{InputKind::svg, "public.svg-image"}},
        {"paper", content(test::pdfDocument), Expected{InputKind::pdf, "com.adobe.pdf"}},
        {"clip", content([] { return test::isoMedia("mp42"); }), Expected{InputKind::video, "public.mpeg-4"}},
        {"tone", content(test::wavSound), Expected{InputKind::audio, "com.microsoft.waveform-audio"}},
        {"Report", zipWith("word/document.xml"), docx},
        {"old", content(test::oleWordDocument), Expected{InputKind::document, "com.microsoft.word.doc"}},
        {"notes", text, std::nullopt},
        {"archive", zipWith("readme.txt"), std::nullopt},
        {"empty", content([] { return Bytes(); }), std::nullopt},
    };
    test::TempFolder folder;
    for (const Row& row : rows) {
        const std::filesystem::path path = folder / row.name;
        // Calling an empty std::function throws std::bad_function_call, so rows without a maker
        // are skipped here.
        if (row.make) row.make(path);
        const std::optional<InputFile> file = InputFile::detect(path);
        if (!row.expected) {
            EXPECT_EQ(file, std::nullopt) << row.name << " detected as " << (file ? file->typeIdentifier : "");
            // The checks below read row.expected, which is absent for this row.
            continue;
        }
        // A missing result ends the whole test, because the lines below dereference it; a wrong
        // kind or type is reported and the loop goes on.
        ASSERT_TRUE(file.has_value()) << row.name;
        EXPECT_EQ(file->kind, row.expected->kind) << row.name;
        EXPECT_EQ(file->typeIdentifier, row.expected->type) << row.name;
        EXPECT_EQ(file->url, path) << row.name;
    }
}

TEST(InputDetectionTest, HEICIsAnImageWhenTheImageLibraryReadsIt) {
    // Whether HEIC counts as an image depends on how libvips was built, so the test asks for the
    // readable types first and skips instead of failing.
    if (!InputFile::readableImageTypes().count("public.heic")) GTEST_SKIP() << "libvips was built without HEIF";
    test::TempFolder folder;
    test::writeFile(folder / "IMG_0001.HEIC", test::isoMedia("heic", "mif1heic"));
    const auto file = InputFile::detect(folder / "IMG_0001.HEIC");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, InputKind::image);
    EXPECT_EQ(file->typeIdentifier, "public.heic");
}

TEST(InputDetectionTest, FoldersPipesAndUnreadableFilesAreUnsupported) {
    test::TempFolder folder;
    // A folder with an image extension: the name alone would say public.png.
    std::filesystem::create_directory(folder / "album.png");
    // No extension here, so the name settles nothing and detection would have to turn to the
    // contents of a pipe that nobody writes to.
    ASSERT_EQ(::mkfifo((folder / "stream").c_str(), 0600), 0);
    EXPECT_EQ(InputFile::detect(folder / "album.png"), std::nullopt);
    // The steady clock is not moved by changes to the system time, so the measured span is real
    // waiting.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(InputFile::detect(folder / "stream"), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "detection waited on a pipe";
    // With neither an extension nor contents there is nothing to go by. Compare ghost.png in the
    // table, which is missing too but has a telling name.
    EXPECT_EQ(InputFile::detect(folder / "no-such-file"), std::nullopt);
}

TEST(InputDetectionTest, OnlyRegularFilesAreFilesWhateverTheirNamesSay) {
    test::TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo.mp4").c_str(), 0600), 0);
    // /dev/zero is a character device that never reaches an end, so treating it as a picture would
    // mean reading without limit.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.png");
    // The link and its target both have video extensions. Detection must follow the link and see
    // the pipe behind it to refuse this one.
    std::filesystem::create_symlink(folder / "fifo.mp4", folder / "link to fifo.mov");
    test::writeFile(folder / "real.png", test::vipsImage(".png"));
    std::filesystem::create_symlink(folder / "real.png", folder / "link to real.png");
    for (const char* name : {"fifo.png", "fifo.mp4", "zero.png", "link to fifo.mov"}) {
        EXPECT_EQ(InputFile::detect(folder / name), std::nullopt) << name;
    }
    // The counterpart to the refused links: what counts is the type of the target, not the fact
    // that the path is a link.
    const auto linked = InputFile::detect(folder / "link to real.png");
    ASSERT_TRUE(linked) << "a link to a regular file is that file";
    EXPECT_EQ(linked->kind, InputKind::image);
    // The url names the link and not real.png, so detection must not replace the path with its
    // resolved target.
    EXPECT_EQ(linked->url, folder / "link to real.png");
    // A file that is not there yet is told by its name, as before: its conversion says it cannot be read.
    const auto missing = InputFile::detect(folder / "later.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, InputKind::image);
}

TEST(InputDetectionTest, TheUrlIsKeptExactlyAsGiven) {
    test::TempFolder folder;
    // The folder has to exist, because the system resolves sub/.. through the real directory;
    // without it the path would not reach a.png.
    std::filesystem::create_directory(folder / "sub");
    test::writeFile(folder / "a.png", test::vipsImage(".png"));
    // Joining with / does not normalise, so the dots stay in the path and any tidying by detection
    // would show.
    const std::filesystem::path spelled = folder.path() / "sub" / ".." / "." / "a.png";
    const auto file = InputFile::detect(spelled);
    ASSERT_TRUE(file);
    // Compares the raw strings. Path equality works element by element and would accept some
    // different spellings, such as a doubled separator.
    EXPECT_EQ(file->url.native(), spelled.native());
}

} // namespace
} // namespace ostrel
