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

// The type of the file at `url`: a folder is a folder whatever its name, and a FIFO, a device or a
// socket (its links followed) has none, so nothing ever opens it; otherwise the type its extension
// names, and when the extension names nothing, the type its first bytes announce.
std::optional<std::string> contentType(const std::filesystem::path& url) {
    const UniformTypeTable& table = UniformTypeTable::standard();
    struct stat status {};
    if (::stat(url.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return std::string(TypeID::folder);
        if (!S_ISREG(status.st_mode)) return std::nullopt;
    }
    if (auto byExtension = table.typeForExtension(pathExtension(lastPathComponent(url)))) return byExtension;
    return ContentSniffer::sniff(url);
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
    static const std::unordered_set<std::string> types =
        ReadableTypes::mediaTypes(UniformTypeTable::standard(), ReadableTypes::mediaDemuxerTags());
    return types;
}

} // namespace ostrel
