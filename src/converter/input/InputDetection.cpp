// Detection of an input file's kind: the static members of InputFile that consult the type table,
// the content sniffer and the readable types of the image and media libraries.
#include "vocabulary/DocumentFormat.h"
#include "vocabulary/FileNames.h"
#include "vocabulary/InputFile.h"

#include "input/ContentSniffer.h"
#include "input/ReadableTypes.h"
#include "input/UniformTypeTable.h"

#include <sys/stat.h>

#include <algorithm>

namespace ostrel {

namespace {

std::optional<InputKind> classify(const std::string& type);

// Whether first bytes that announce `type` tell what kind of content the file holds. Most movie
// containers hold moving pictures or sound alone alike; the sniffer names Ogg and Windows Media
// movies only when it has seen a stream of moving pictures.
bool tellsKind(const std::string& type) {
    const UniformTypeTable& table = UniformTypeTable::standard();
    return !table.conforms(type, TypeID::movie) || type == "org.xiph.ogv" || type == "com.microsoft.windows-media-wmv";
}

// The type of the file at `url`: a folder is a folder whatever its name, and a FIFO, a device or a
// socket (its links followed) has none, so nothing ever opens it; otherwise the type its extension
// names, and when the extension names nothing, the type its first bytes announce. The first bytes of
// a file named as a movie or a sound have the last word when they show another kind of content the
// converter reads: an Ogg file of moving pictures named as sound, a picture named as a movie.
std::optional<std::string> contentType(const std::filesystem::path& url) {
    const UniformTypeTable& table = UniformTypeTable::standard();
    struct stat status {};
    if (::stat(url.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return std::string(TypeID::folder);
        if (!S_ISREG(status.st_mode)) return std::nullopt;
    }
    std::optional<std::string> byExtension = table.typeForExtension(pathExtension(lastPathComponent(url)));
    if (!byExtension) return ContentSniffer::sniff(url);
    if (table.conforms(*byExtension, TypeID::audiovisual)) {
        const std::optional<std::string> byContent = ContentSniffer::sniff(url);
        if (byContent && tellsKind(*byContent) && classify(*byContent) &&
            classify(*byContent) != classify(*byExtension)) {
            return byContent;
        }
    }
    return byExtension;
}

std::optional<InputKind> classify(const std::string& type) {
    const UniformTypeTable& table = UniformTypeTable::standard();
    if (table.conforms(type, TypeID::svg)) return InputKind::svg;
    if (table.conforms(type, TypeID::pdf)) return InputKind::pdf;
    if (table.conforms(type, TypeID::image) && InputFile::readableImageTypes().count(type)) return InputKind::image;
    if (InputFile::readableMediaTypes().count(type)) {
        if (table.conforms(type, TypeID::movie) || table.conforms(type, TypeID::video)) return InputKind::video;
        if (table.conforms(type, TypeID::audio)) return InputKind::audio;
    }
    const auto& documents = DocumentFormat::readableTypes;
    if (std::any_of(documents.begin(), documents.end(),
                    [&](std::string_view doc) { return table.conforms(type, doc); })) {
        return InputKind::document;
    }
    return std::nullopt;
}

} // namespace

std::optional<InputFile> InputFile::detect(const std::filesystem::path& url) {
    const std::optional<std::string> type = contentType(url);
    if (!type) return std::nullopt;
    const std::optional<InputKind> kind = classify(*type);
    if (!kind) return std::nullopt;
    return InputFile{url, *kind, *type};
}

const std::unordered_set<std::string>& InputFile::readableImageTypes() {
    static const std::unordered_set<std::string> types =
        ReadableTypes::imageTypes(UniformTypeTable::standard(), ReadableTypes::imageLoaderSuffixes());
    return types;
}

const std::unordered_set<std::string>& InputFile::readableMediaTypes() {
    static const std::unordered_set<std::string> types = ReadableTypes::mediaTypes(
        UniformTypeTable::standard(), ReadableTypes::mediaContainers(), ReadableTypes::mediaReaderOpens);
    return types;
}

} // namespace ostrel
