/*
 * Translates between the stored type identifiers and X11 target names, and reshapes the bytes
 * where the two sides encode content differently. One table drives both directions: reading looks
 * up the targets to ask for and passes the answer through convertRead(), writing takes the first
 * target of an entry as the name to publish. URLs stay outside the table because one URI list can
 * stand for files or for web links, so they get their own branches and parseUriList(). The
 * functions are free of shared mutable state; the table is built on first use and then only read.
 */
#include "clipboard/X11TypeTable.h"

#include "clip/PasteboardType.h"
#include "text/URL.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace ostrel::X11TypeTable {
namespace {

namespace PT = PasteboardType;

// Holds views, not copies, so the identifiers and targets must be literals or constants that live
// as long as the program.
struct Entry {
    std::string_view identifier;
    std::vector<std::string_view> targets; // read order, first present wins
};

// The order inside an entry matters twice: it is the order of preference for reading, and
// formatsForWriting() publishes under the first name. Putting another target first therefore
// changes what other applications are offered, except for plain text and RTF, whose names are
// fixed there.
const std::vector<Entry>& table() {
    static const std::vector<Entry> entries{
        {PT::plainText, {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"}},
        {PT::rtf, {"text/rtf", "application/rtf", "text/richtext"}},
        {PT::html, {"text/html"}},
        {PT::png, {"image/png"}},
        {PT::tiff, {"image/tiff"}},
        {PT::jpeg, {"image/jpeg"}},
        {PT::heic, {"image/heic", "image/heif"}},
        {PT::pdf, {"application/pdf"}},
        {"org.nspasteboard.ConcealedType", {passwordManagerHint}},
    };
    return entries;
}

QByteArray asQByteArray(const Bytes& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

Bytes fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Bytes(utf8.begin(), utf8.end());
}

bool startsWithUtf16ByteOrderMark(const Bytes& data) {
    return data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
}

// Text that some owners send as UTF-16: with a byte order mark, or little-endian ASCII without one.
bool looksLikeUtf16(const Bytes& data) {
    if (startsWithUtf16ByteOrderMark(data)) return true;
    // UTF-16 comes in pairs of bytes, so an odd length rules it out.
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    for (std::size_t i = 1; i < data.size(); i += 2) {
        // One pair with a zero high byte is enough: "h" is 68 00 in little-endian order, while
        // ordinary UTF-8 text holds no zero bytes.
        if (data[i] == 0 && data[i - 1] != 0) return true;
    }
    return false;
}

QString decodeUtf16(const Bytes& data) {
    // Without a mark, little-endian, the order every X11 owner of these targets uses.
    QStringDecoder::Encoding encoding = QStringDecoder::Utf16LE;
    QByteArray bytes = asQByteArray(data);
    if (startsWithUtf16ByteOrderMark(data)) {
        encoding = data[0] == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        // The mark has done its work once the byte order is chosen; it is cut off so that it does
        // not become part of the text.
        bytes.remove(0, 2);
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// URL schemes compare without regard to case.
bool hasFileScheme(std::string_view url) {
    static constexpr std::string_view scheme = "file:";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // Folds ASCII letters only, independent of the locale, so "FILE:" and "File:" match as
        // well.
        const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        if (c != scheme[i]) return false;
    }
    return true;
}

// The first data added under a name stays and later data is dropped. Names are thus unique in the
// result, and the order of the calls decides which representation wins.
void addFormat(std::vector<Format>& formats, std::string name, Bytes data) {
    const bool present =
        std::any_of(formats.begin(), formats.end(), [&](const Format& f) { return f.name == name; });
    if (!present) formats.push_back(Format{std::move(name), std::move(data)});
}

} // namespace

bool isProtocolTarget(std::string_view target) {
    static constexpr std::array<std::string_view, 8> protocol{
        "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
        "CLIPBOARD_MANAGER"};
    return std::find(protocol.begin(), protocol.end(), target) != protocol.end();
}

std::optional<std::string> identifierForTarget(std::string_view target) {
    // Must be settled before the fallback below, which would otherwise return these two names as
    // identifiers of their own.
    if (target == uriList || target == mozURL) return std::nullopt;
    for (const auto& entry : table()) {
        if (std::find(entry.targets.begin(), entry.targets.end(), target) != entry.targets.end()) {
            return std::string(entry.identifier);
        }
    }
    // An unknown target keeps its name, and targetsForIdentifier() maps that name back to itself,
    // so formats the table does not know survive a round trip.
    return std::string(target);
}

std::vector<std::string> targetsForIdentifier(std::string_view identifier) {
    for (const auto& entry : table()) {
        if (entry.identifier == identifier) return {entry.targets.begin(), entry.targets.end()};
    }
    if (identifier == PT::fileURL) return {std::string(uriList)};
    if (identifier == PT::url) return {std::string(uriList), std::string(mozURL)};
    return {std::string(identifier)};
}

UriList parseUriList(const Bytes& data, std::size_t maxFiles) {
    UriList list;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        // For a last line without a line break, end is npos and substr takes all that is left. The
        // views point into data; only the kept entries are copied.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        if (hasFileScheme(line)) {
            if (list.files.size() == maxFiles) {
                list.moreFiles = true;
                // Goes on instead of stopping, so entries that are not files are still collected
                // after the limit. With maxFiles at 0 no file is kept and the first one sets
                // moreFiles.
                continue;
            }
            list.files.emplace_back(line);
        } else {
            list.others.emplace_back(line);
        }
    }
    return list;
}

// Expects the target that was actually read, not the identifier, since STRING and UTF8_STRING
// share an identifier but differ in encoding. Targets without a case here pass through unchanged.
Bytes convertRead(std::string_view target, Bytes data) {
    if (target == "STRING") return fromQString(QString::fromLatin1(asQByteArray(data)));
    if (target == "text/html" && startsWithUtf16ByteOrderMark(data)) return fromQString(decodeUtf16(data));
    if (target == mozURL) {
        const QString text = looksLikeUtf16(data) ? decodeUtf16(data) : QString::fromUtf8(asQByteArray(data));
        // Keeps the first line only: the bytes 75 00 0A 00 74 00 decode to "u\nt" and yield "u".
        // Trimming also removes a carriage return before the line break.
        return fromQString(text.section(QLatin1Char('\n'), 0, 0).trimmed());
    }
    return data;
}

std::vector<Format> formatsForWriting(const std::vector<ClipPasteboardItem>& items) {
    std::vector<Format> formats;
    std::vector<std::string> files;
    std::optional<Bytes> webURL;
    for (const auto& item : items) {
        bool itemHasFile = false;
        for (const auto& rep : item) {
            const std::string& type = rep.type;
            if (type == PT::fileURL) {
                // One item counts as one file, so a second file URL inside the same item is
                // skipped.
                if (!itemHasFile) files.push_back(toString(rep.data));
                itemHasFile = true;
            } else if (type == PT::url) {
                // The first URL over all items is remembered, and used only if the loop ends
                // without any file.
                if (!webURL) webURL = rep.data;
            } else if (type == PT::rtfd || type == "org.nspasteboard.ConcealedType") {
                // Never offered on X11.
            } else if (type == PT::plainText) {
                // Named explicitly because the table lists UTF8_STRING first; X11SelectionServer
                // looks for exactly this name to add the other text targets.
                addFormat(formats, "text/plain", rep.data);
            } else if (type == PT::rtf) {
                addFormat(formats, "text/rtf", rep.data);
            } else if (const auto targets = targetsForIdentifier(type); targets.size() >= 1 && targets[0] != type) {
                // Reached when the table knows another name for the type, as with PNG and
                // image/png. A type without an entry gets its own name back and falls to the last
                // branch.
                addFormat(formats, targets[0], rep.data);
            } else {
                addFormat(formats, type, rep.data);
            }
        }
    }
    if (!files.empty()) {
        std::string list;
        std::string copied = "copy";
        for (const auto& file : files) {
            // In the URI list every line ends with CRLF, in the other format a newline only
            // separates. Files a and b give "a\r\nb\r\n" and "copy\na\nb".
            list += file + "\r\n";
            copied += "\n" + file;
        }
        addFormat(formats, std::string(uriList), toBytes(list));
        addFormat(formats, std::string(gnomeCopiedFiles), toBytes(copied));
        // As file managers do: pasted as text, copied files are their paths (a stored plain text wins).
        if (const auto paths = pathLines(files)) addFormat(formats, "text/plain", toBytes(*paths));
    } else if (webURL) {
        Bytes list = *webURL;
        list.push_back('\r');
        list.push_back('\n');
        addFormat(formats, std::string(uriList), std::move(list));
    }
    return formats;
}

} // namespace ostrel::X11TypeTable
