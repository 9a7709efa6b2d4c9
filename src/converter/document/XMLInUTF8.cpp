#include "document/XMLInUTF8.h"

#include "vocabulary/ConversionError.h"

#include <utility>

namespace ostrel {

namespace {

// Enough of the text's start to hold its byte-order mark and its declaration.
constexpr std::size_t headBytes = 512;

std::optional<QStringConverter::Encoding> encodingOf(std::string_view head) {
    const QByteArrayView bytes(head.data(), static_cast<qsizetype>(head.size()));
    if (std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes, u'<')) {
        return encoding;
    }
    const std::string_view declaration = head.substr(0, head.find("?>"));
    if (head.starts_with("<?xml") && declaration.find("encoding=") != std::string_view::npos) {
        const QByteArray declared =
            QByteArray(declaration.data(), static_cast<qsizetype>(declaration.size())).toLower();
        if (declared.contains("iso-8859-1") || declared.contains("latin1")) return QStringConverter::Latin1;
    }
    return std::nullopt;
}

} // namespace

std::string_view XMLInUTF8::start() {
    started_ = true;
    std::string head;
    for (std::string_view piece = bytes_(); !piece.empty(); piece = bytes_()) {
        head.append(piece);
        if (head.size() >= headBytes) break;
    }
    if (const auto encoding = encodingOf(head); encoding && *encoding != QStringConverter::Utf8) {
        decoder_.emplace(*encoding);
        return converted(head);
    }
    piece_ = std::move(head);
    return piece_;
}

std::string_view XMLInUTF8::converted(std::string_view bytes) {
    QString text = held_ + (*decoder_)(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder_->hasError()) throw ConversionError::unreadableDocument();
    held_.clear();
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        held_ = text.back();
        text.chop(1);
    }
    return inUTF8(text);
}

std::string_view XMLInUTF8::inUTF8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    piece_.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return piece_;
}

std::string_view XMLInUTF8::next() {
    if (!started_) return start();
    const std::string_view bytes = bytes_();
    if (!decoder_) return bytes;
    // A surrogate without its pair at the end is converted as the whole text would have been.
    if (bytes.empty()) return held_.isEmpty() ? bytes : inUTF8(std::exchange(held_, QString()));
    const std::string_view piece = converted(bytes);
    // A piece that ends within a character converts to nothing yet; only the text's end is empty.
    return piece.empty() ? next() : piece;
}

} // namespace ostrel
