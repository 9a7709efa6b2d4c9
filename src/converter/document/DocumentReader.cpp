#include "document/DocumentReader.h"

#include "document/DocxReader.h"
#include "document/TextReaders.h"
#include "input/ContentSniffer.h"
#include "base/FileBytes.h"
#include "input/UniformTypeTable.h"
#include "vocabulary/ConversionError.h"
#include "vocabulary/DocumentFormat.h"

#include <QGuiApplication>

#include <algorithm>
#include <system_error>

namespace ostrel {

namespace {

Bytes textFile(const std::filesystem::path& file) {
    try {
        return readFileBytes(file, DocumentLimits::textFileBytes);
    } catch (const std::system_error&) {
        throw ConversionError::unreadableDocument();
    }
}

bool startsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// A byte-order mark makes a file text, whatever its first bytes might resemble.
bool hasTextMark(const Bytes& bytes) {
    return startsWith(bytes, {0xEF, 0xBB, 0xBF}) || startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF});
}

} // namespace

Document DocumentReader::read(const InputFile& file, std::stop_token stop) const {
    // Fonts, and with them every text document, need the GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw ConversionError::unreadableDocument();
    }
    const std::string& type = file.typeIdentifier;
    if (UniformTypeTable::standard().conforms(type, DocumentFormat::html)) {
        return TextReaders::html(textFile(file.url), chunks_.htmlBytes);
    }
    if (type == DocumentFormat::docx) return DocxReader::readInChunks(file.url, chunks_.wordLines, stop);
    if (type == DocumentFormat::doc) return office_.read(file.url, "doc", stop);

    // Any other type is read by what the file holds: RTF, a Word document, HTML or plain text.
    const std::optional<std::string> sniffed = ContentSniffer::sniff(file.url);
    if (sniffed == DocumentFormat::rtf) return office_.read(file.url, "rtf", stop);
    if (sniffed == DocumentFormat::docx) return DocxReader::readInChunks(file.url, chunks_.wordLines, stop);
    if (sniffed == DocumentFormat::doc) return office_.read(file.url, "doc", stop);
    Bytes bytes = textFile(file.url);
    if (sniffed == DocumentFormat::html) return TextReaders::html(std::move(bytes), chunks_.htmlBytes);
    if (hasTextMark(bytes)) return TextReaders::plainText(bytes);
    // Text without a mark holds no zero bytes and does not look like anything else.
    const bool text = !sniffed || UniformTypeTable::standard().conforms(*sniffed, TypeID::text);
    if (!text || std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) throw ConversionError::unreadableDocument();
    return TextReaders::plainText(bytes);
}

} // namespace ostrel
