/*
 * Checks how a list of paths is split into files to convert and unsupported paths, how repeated
 * paths are dropped, and what title the selection gets. Some cases build the selection from paths,
 * several of which lead to no real file; the title table fills the file list by hand, so that only
 * names and kinds matter. The cases share no state.
 */
#include "input/InputSelection.h"

#include "SampleFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(InputSelectionTest, DuplicatesByStandardisedPathKeepTheFirstOccurrence) {
    test::TempFolder folder;
    // The directory has to exist, because the system follows "sub/.." only through a real "sub".
    std::filesystem::create_directory(folder / "sub");
    test::writeFile(folder / "a.png", test::vipsImage(".png"));
    test::writeFile(folder / "b.svg", test::svgDrawing());
    test::writeFile(folder / "notes.txt", "text");
    const std::filesystem::path a = folder / "a.png";
    const std::filesystem::path aAgain = folder.path() / "sub" / ".." / "a.png";
    const std::filesystem::path aDot = folder.path() / "." / "a.png";
    const std::filesystem::path notes = folder / "notes.txt";
    const std::filesystem::path notesAgain = folder.path() / "sub" / ".." / "notes.txt";

    // Seven paths name four places: a.png comes three times and notes.txt twice. Each place keeps
    // the position of its first mention, so a.png precedes b.svg among the files and notes.txt
    // precedes missing.xyz among the unsupported.
    const InputSelection selection({aAgain, notes, folder / "b.svg", a, notesAgain, aDot, folder / "missing.xyz"});
    ASSERT_EQ(selection.files.size(), 2u);
    EXPECT_EQ(selection.files[0].url.native(), aAgain.native()) << "the first spelling is kept";
    EXPECT_EQ(selection.files[0].kind, InputKind::image);
    EXPECT_EQ(selection.files[1].kind, InputKind::svg);
    EXPECT_EQ(selection.unsupported, (std::vector<std::filesystem::path>{notes, folder / "missing.xyz"}));
    EXPECT_EQ(selection.title(), "2 files");
}

TEST(InputSelectionTest, StandardisedPathResolvesDotsLexically) {
    EXPECT_EQ(standardizedFilePath("/a/b/../c/./d.png"), std::filesystem::path("/a/c/d.png"));
    // A path with a trailing slash compares unequal to one without, so this row proves that the
    // slash is dropped.
    EXPECT_EQ(standardizedFilePath("/a//b/"), std::filesystem::path("/a/b"));
    EXPECT_EQ(standardizedFilePath("/../x"), std::filesystem::path("/x"));
    EXPECT_TRUE(standardizedFilePath("relative/x.png").is_absolute());
}

TEST(InputSelectionTest, Titles) {
    const auto files = [](std::vector<std::pair<std::string, InputKind>> list) {
        InputSelection selection;
        for (const auto& [path, kind] : list) selection.files.push_back({path, kind, "public.data"});
        return selection;
    };
    using K = InputKind;
    // One file is titled by its name, several of one kind by that kind's plural, and mixed kinds
    // by "files". The direction override in the photo's name is spelled out as text and the whole
    // name is wrapped in isolates.
    const std::vector<std::pair<InputSelection, std::string>> rows{
        {files({{"/docs/Report.docx", K::document}}), "Report.docx"},
        {files({{"/p/a.png", K::image}, {"/p/b.png", K::image}, {"/p/c.png", K::image}}), "3 images"},
        {files({{"/p/a.png", K::image}, {"/p/b.svg", K::svg}}), "2 files"},
        {files({{"/a.wav", K::audio}, {"/b.mp3", K::audio}, {"/c.aif", K::audio}, {"/d.m4a", K::audio}}),
         "4 sound files"},
        {files({{"/a.svg", K::svg}, {"/b.svg", K::svg}}), "2 SVGs"},
        {files({{"/a.pdf", K::pdf}, {"/b.pdf", K::pdf}}), "2 PDFs"},
        {files({{"/a.mov", K::video}, {"/b.mp4", K::video}}), "2 videos"},
        {files({{"/a.rtf", K::document}, {"/b.doc", K::document}}), "2 documents"},
        {files({{"/one.mp3", K::audio}}), "one.mp3"},
        // A name cannot pass itself off as another.
        {files({{"/in/photo\u202Egnp.exe", K::image}}), "\u2068photo<U+202E>gnp.exe\u2069"},
        {files({}), "0 files"},
    };
    for (const auto& [selection, title] : rows) EXPECT_EQ(selection.title(), title);

    // Unsupported paths do not count towards the title.
    InputSelection onlyUnsupported({"/nowhere/notes.txt", "/nowhere/data"});
    EXPECT_TRUE(onlyUnsupported.files.empty());
    EXPECT_EQ(onlyUnsupported.unsupported.size(), 2u);
    EXPECT_EQ(onlyUnsupported.title(), "0 files");
}

TEST(InputSelectionTest, EqualityComparesBothLists) {
    InputSelection a({"/nowhere/a.png"});
    InputSelection b({"/nowhere/a.png"});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, InputSelection({"/nowhere/./a.png"}));
    EXPECT_NE(InputSelection({"/nowhere/x.txt"}), InputSelection({"/nowhere/y.txt"}));
    // Path equality goes element by element and takes these two for the same, so the selection has
    // to compare the spelling itself.
    EXPECT_NE(InputSelection({"/nowhere//x.txt"}), InputSelection({"/nowhere/x.txt"}));
}

} // namespace
} // namespace ostrel
