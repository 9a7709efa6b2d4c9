/*
 * Compares the readable image and media types with what the libraries behind them can open. The
 * image cases walk the loaders registered with libvips and sort their suffixes into open and
 * blocked ones, then expect exactly the open ones to be reported. The media case checks the list
 * of containers against the type table in both directions, then tries the filter on a small list
 * with a made-up reader.
 */
#include "input/ReadableTypes.h"
#include "vocabulary/InputFile.h"

#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

#include <set>

namespace ostrel {
namespace {

// A suffix may be in both sets, when one loader for it is blocked and another is not.
struct LoaderSuffixes {
    std::set<std::string> open, blocked;
};

// Callback for vips_foreign_map, which passes on the LoaderSuffixes as its first extra argument.
// Returning null keeps the walk going; any other value would end it early.
void* collect(void* item, void* a, void*) {
    auto* klass = static_cast<VipsForeignClass*>(item);
    auto* into = static_cast<LoaderSuffixes*>(a);
    const bool blocked = reinterpret_cast<VipsOperationClass*>(klass)->flags & VIPS_OPERATION_BLOCKED;
    // The suffix array ends with a null pointer and may itself be null. Adding 1 skips the leading
    // dot, so ".jpg" is stored as "jpg".
    for (const char** s = klass->suffs; s && *s; ++s) (blocked ? into->blocked : into->open).insert(*s + 1);
    return nullptr;
}

TEST(ReadableTypesTest, ImageSuffixesLeaveOutBlockedLoaders) {
    ASSERT_TRUE(startVips());
    LoaderSuffixes loaders;
    vips_foreign_map("VipsForeignLoad", collect, &loaders, nullptr);
    std::set<std::string> blockedOnly;
    for (const auto& s : loaders.blocked) {
        if (!loaders.open.count(s)) blockedOnly.insert(s);
    }
    // If no suffix belonged to blocked loaders alone, the comparison below could not show that
    // such suffixes are left out.
    ASSERT_FALSE(blockedOnly.empty()) << "some loaders must be blocked as untrusted";

    const auto suffixes = ReadableTypes::imageLoaderSuffixes();
    const std::set<std::string> got(suffixes.begin(), suffixes.end());
    EXPECT_EQ(got, loaders.open);
    for (const auto& s : {"jpg", "png", "gif", "tif", "webp"}) EXPECT_TRUE(got.count(s)) << s;
}

TEST(ReadableTypesTest, ReadableImageTypesAreTheImageTypesTheLoadersName) {
    const auto& types = InputFile::readableImageTypes();
    for (const auto& id : {"public.jpeg", "public.png", "com.compuserve.gif", "public.tiff", "org.webmproject.webp"}) {
        EXPECT_TRUE(types.count(id)) << id;
    }
    // No PDF (not an image type), and no type only a blocked loader reads.
    EXPECT_FALSE(types.count("com.adobe.pdf"));
    const UniformTypeTable& table = UniformTypeTable::standard();
    // All four extensions are known to the table, but PDF and MP4 are not image types and drop
    // out.
    const auto fromList = ReadableTypes::imageTypes(table, {"jpg", "svg", "pdf", "mp4"});
    EXPECT_EQ(fromList, (std::unordered_set<std::string>{"public.jpeg", "public.svg-image"}));
}

TEST(ReadableTypesTest, EveryMediaTypeOfTheTableWhoseContainerTheReaderOpensIsReadable) {
    const UniformTypeTable& table = UniformTypeTable::standard();
    const auto& types = InputFile::readableMediaTypes();
    std::set<std::string> withContainer;
    for (const auto& [type, demuxer] : ReadableTypes::mediaContainers()) {
        EXPECT_TRUE(table.type(type)) << type << " is not in the table";
        EXPECT_TRUE(ReadableTypes::mediaReaderOpens(demuxer)) << demuxer << " (" << type << ") is not opened";
        EXPECT_TRUE(types.count(std::string(type))) << type;
        withContainer.emplace(type);
    }
    // Every audiovisual type of the table has its container, except MIDI: notes, not sound.
    for (const UniformType& type : table.types()) {
        const std::string id(type.identifier);
        if (!table.conforms(id, TypeID::audiovisual) || type.extensions.empty()) continue;
        // Compares two truth values, so it fails both when a type lacks its container and when
        // MIDI gains one.
        EXPECT_EQ(withContainer.count(id) > 0, id != "public.midi-audio") << id;
    }
    EXPECT_FALSE(types.count("public.midi-audio"));
    EXPECT_FALSE(types.count("public.png"));
    // The joined name "matroska,webm" is refused too, so a container entry has to carry a single
    // name.
    for (const auto* demuxer : {"hls", "concat", "image2", "matroska,webm", ""}) {
        EXPECT_FALSE(ReadableTypes::mediaReaderOpens(demuxer)) << demuxer;
    }

    // A type is readable when its container is one the reader takes.
    const std::vector<ReadableTypes::MediaContainer> containers{
        {"com.microsoft.waveform-audio", "wav"}, {"org.xiph.ogv", "ogg"}, {"public.png", "png_pipe"}, {"x.unknown", "wav"}};
    EXPECT_EQ(ReadableTypes::mediaTypes(table, containers, [](std::string_view d) { return d != "ogg"; }),
              (std::unordered_set<std::string>{"com.microsoft.waveform-audio"}));
}

} // namespace
} // namespace ostrel
