/*
 * Turns file bytes into Unicode text, trying the evidence for an encoding from strongest to
 * weakest. A byte-order mark settles it; for HTML a declared encoding comes next; then the bytes
 * are tested as UTF-8, and Windows-1252 takes what fails, since it has a character for any byte.
 * The HTML-to-UTF-8 path repeats these tests so that bytes already in UTF-8 skip decoding.
 */
#include "document/TextDecoding.h"

#include "text/UTF8.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <optional>
#include <string_view>

namespace ostrel::TextDecoding {

namespace {

// Windows-1252 for the bytes 0x80…0x9F.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QByteArrayView view(const Bytes& bytes) {
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// The text when a byte-order mark names its encoding, without the mark.
std::optional<QString> byOrderMark(const Bytes& bytes) {
    const QByteArrayView all = view(bytes);
    const auto starts = [&](std::string_view mark) {
        // The length is compared first, so input shorter than the mark is not read past its end.
        return all.size() >= static_cast<qsizetype>(mark.size()) &&
               std::string_view(all.data(), mark.size()) == mark;
    };
    if (starts("\xEF\xBB\xBF")) return decode(QStringConverter::Utf8, all.sliced(3));
    if (starts("\xFF\xFE")) return decode(QStringConverter::Utf16LE, all.sliced(2));
    if (starts("\xFE\xFF")) return decode(QStringConverter::Utf16BE, all.sliced(2));
    return std::nullopt;
}

QString utf8OrLegacy(const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (isValidUTF8(text)) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return windows1252(bytes);
}

} // namespace

QString windows1252(const Bytes& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const std::uint8_t byte : bytes) {
        // Byte 0x80 takes entry 0, U+20AC; 0xE9 lies outside the table's range and keeps its
        // value, U+00E9.
        text.append(QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t{byte}));
    }
    return text;
}

QString plainText(const Bytes& bytes) {
    if (auto text = byOrderMark(bytes)) return *text;
    return utf8OrLegacy(bytes);
}

QString html(const Bytes& bytes) {
    if (auto text = byOrderMark(bytes)) return *text;
    // A declared ISO-8859-1 is read as Windows-1252, its superset, as browsers do.
    const auto declared = QStringConverter::encodingForHtml(view(bytes));
    if (declared == QStringConverter::Latin1) return windows1252(bytes);
    if (declared == QStringConverter::Utf16 || declared == QStringConverter::Utf16LE ||
        declared == QStringConverter::Utf16BE) {
        return decode(*declared, view(bytes));
    }
    // Any other declaration leaves the choice to the bytes: a page that declares UTF-8 but is
    // ill-formed is read as Windows-1252.
    return utf8OrLegacy(bytes);
}

Bytes htmlAsUTF8(Bytes bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const bool bom = text.starts_with("\xEF\xBB\xBF");
    const auto declared = QStringConverter::encodingForHtml(view(bytes));
    // The cases html() may not read as UTF-8. Being well-formed is not enough: under a declared
    // ISO-8859-1 without a mark, C3 A9 is two characters and has to be re-encoded.
    const bool other = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                       declared == QStringConverter::Latin1 || declared == QStringConverter::Utf16 ||
                       declared == QStringConverter::Utf16LE || declared == QStringConverter::Utf16BE;
    if (!other && isValidUTF8(text)) {
        // Decoding drops the mark too, so both ways out agree. `text` views these bytes and must
        // not be used after the erase.
        if (bom) bytes.erase(bytes.begin(), bytes.begin() + 3);
        return bytes;
    }
    const QByteArray utf8 = html(bytes).toUtf8();
    return Bytes(utf8.begin(), utf8.end());
}

} // namespace ostrel::TextDecoding
