#include "document/DocumentReader.h"

#include "document/DocxReader.h"
#include "document/TextReaders.h"
#include "input/ContentSniffer.h"
#include "input/FileBytes.h"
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
        return readRegularFile(file, DocumentLimits::textFileBytes);
    } catch (const std::system_error&) {
        throw ConversionError::unreadableDocument();
    }
}

// Text files hold no zero bytes, unless they are UTF-16 and say so with a byte-order mark.
bool looksLikeText(const Bytes& bytes) {
    const bool utf16 = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    return utf16 || std::find(bytes.begin(), bytes.end(), 0) == bytes.end();
}

} // namespace

Document DocumentReader::read(const InputFile& file, std::stop_token stop) const {
    // Fonts, and with them every text document, need the GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw ConversionError::unreadableDocument();
    }
    const std::string& type = file.typeIdentifier;
    if (UniformTypeTable::standard().conforms(type, DocumentFormat::html)) return TextReaders::html(textFile(file.url));
    if (type == DocumentFormat::docx) return DocxReader::read(file.url);
    if (type == DocumentFormat::doc) return office_.read(file.url, "doc", stop);

    // Any other type is read by what the file holds: RTF, a Word document, HTML or plain text.
    const std::optional<std::string> sniffed = ContentSniffer::sniff(file.url);
    if (sniffed == DocumentFormat::rtf) return office_.read(file.url, "rtf", stop);
    if (sniffed == DocumentFormat::docx) return DocxReader::read(file.url);
    if (sniffed == DocumentFormat::doc) return office_.read(file.url, "doc", stop);
    if (sniffed && !UniformTypeTable::standard().conforms(*sniffed, TypeID::text)) {
        throw ConversionError::unreadableDocument();
    }
    const Bytes bytes = textFile(file.url);
    if (sniffed == DocumentFormat::html) return TextReaders::html(bytes);
    if (!looksLikeText(bytes)) throw ConversionError::unreadableDocument();
    return TextReaders::plainText(bytes);
}

} // namespace ostrel
