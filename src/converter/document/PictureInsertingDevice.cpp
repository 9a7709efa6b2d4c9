/*
 * Rewrites the PDF writer's byte stream on its way to the output. Bytes pass straight through
 * except during a picture or the tail, when they gather in `held_` to be parsed and changed as a
 * whole. Each replaced picture records in `shifts_` how the writer's offsets map to those of the
 * output, and the tail's cross-reference table is corrected from that record. The tail must
 * therefore be begun before the writer writes the table, and after the last picture has ended.
 */
#include "document/PictureInsertingDevice.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace ostrel {

namespace {

// The number written at `at` in `bytes` (decimal digits), and the index past it; absent when there
// are none.
std::optional<std::pair<qint64, qsizetype>> numberAt(const QByteArray& bytes, qsizetype at) {
    qint64 value = 0;
    const char* begin = bytes.constData() + at;
    const char* end = bytes.constData() + bytes.size();
    // Zero-padded numbers are read too: "0000001500 " gives 1500 and the index of the space.
    const auto [past, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || past == begin || value < 0) return std::nullopt;
    return std::pair{value, at + (past - begin)};
}

} // namespace

PictureInsertingDevice::PictureInsertingDevice(QIODevice& output) : output_(output) {
    open(QIODevice::WriteOnly);
}

qint64 PictureInsertingDevice::writeData(const char* data, qint64 size) {
    // Held bytes count at once, so `written_` stays the writer's own idea of its position, which
    // its offsets are based on.
    written_ += size;
    if (holding_) {
        held_.append(data, size);
    } else {
        handOn(QByteArray::fromRawData(data, size));
    }
    return size;
}

void PictureInsertingDevice::handOn(const QByteArray& bytes) {
    output_.write(bytes);
    handedOn_ += bytes.size();
}

void PictureInsertingDevice::beginPicture(const PassedPicture& picture) {
    // Only the address is kept, so the picture must outlive the matching endPicture.
    picture_ = &picture;
    holding_ = true;
}

void PictureInsertingDevice::endPicture() {
    holding_ = false;
    if (!held_.isEmpty() && !insertPicture()) {
        failed_ = true;
        handOn(held_);
    }
    held_.clear();
    picture_ = nullptr;
}

bool PictureInsertingDevice::insertPicture() {
    // As Qt writes an image: "N 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n…
    // /Length M 0 R\n…>>\nstream\n…\nendstream\nendobj\n", then its length, "M 0 obj\n…\nendobj\n".
    static const QByteArray image = "<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n";
    static const QByteArray streamEnd = "\nendstream\nendobj\n";
    const qsizetype dictionary = held_.lastIndexOf(image);
    if (dictionary < 1 || held_[dictionary - 1] != '\n') return false;
    // Steps back to the start of the line before the dictionary, such as "12 0 obj"; when no line
    // feed precedes it, -1 + 1 gives the start of the held bytes.
    const qsizetype objectStart = held_.lastIndexOf('\n', dictionary - 2) + 1;
    const QByteArray objectLine = held_.mid(objectStart, dictionary - objectStart);
    const auto object = numberAt(objectLine, 0);
    if (!object || objectLine.mid(object->second) != " 0 obj\n") return false;
    const qsizetype lengthKey = held_.indexOf("/Length ", dictionary);
    const auto lengthObject = lengthKey < 0 ? std::nullopt : numberAt(held_, lengthKey + 8);
    if (!lengthObject || held_.mid(lengthObject->second, 5) != " 0 R\n") return false;
    // Searched from the end, since the image data could itself contain these bytes.
    const qsizetype lengthStart = held_.lastIndexOf(streamEnd);
    if (lengthStart < dictionary) return false;
    // The length object ends what was written.
    const QByteArray lengthPart = held_.mid(lengthStart + streamEnd.size());
    const QByteArray lengthHead = QByteArray::number(lengthObject->first) + " 0 obj\n";
    const auto lengthValue = numberAt(lengthPart, lengthHead.size());
    if (!lengthPart.startsWith(lengthHead) || !lengthValue || lengthPart.mid(lengthValue->second) != "\nendobj\n") {
        return false;
    }

    const PassedPicture& picture = *picture_;
    // Both object numbers stay the writer's, so references to them elsewhere in the PDF still
    // hold.
    const QByteArray replaced =
        QByteArray::number(object->first) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
        QByteArray::number(picture.width) + "\n/Height " + QByteArray::number(picture.height) +
        "\n/BitsPerComponent 8\n/ColorSpace " + (picture.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
        "\n/Length " + QByteArray::number(lengthObject->first) + " 0 R\n/Filter /DCTDecode\n>>\nstream\n";
    const QByteArray length = QByteArray::number(lengthObject->first) + " 0 obj\n" +
                              QByteArray::number(static_cast<qint64>(picture.jpeg.size())) + "\nendobj\n";
    const qint64 heldStart = written_ - held_.size();
    handOn(held_.left(objectStart));
    handOn(replaced);
    handOn(QByteArray::fromRawData(picture.jpeg.data(), static_cast<qsizetype>(picture.jpeg.size())));
    handOn(streamEnd);
    // Two shifts are needed, as the length object moves and may also change size. If the writer
    // put it at 1500 and it goes out at 9500, the first is (1500, 9500); if its 20 bytes become 21
    // because the length 300 becomes 8000, the second is (1520, 9521). The image object itself
    // starts before both and keeps the earlier shift.
    shifts_.emplace_back(heldStart + lengthStart + streamEnd.size(), handedOn_);
    handOn(length);
    shifts_.emplace_back(written_, handedOn_);
    return true;
}

void PictureInsertingDevice::beginTail() { holding_ = true; }

void PictureInsertingDevice::endTail() {
    holding_ = false;
    // Without a replaced picture no offset has changed, and the tail goes out as written.
    if (!shifts_.empty() && !mendCrossReferences()) failed_ = true;
    handOn(held_);
    held_.clear();
}

qint64 PictureInsertingDevice::moved(qint64 offset) const {
    // Finds the last shift starting at or before `offset`; this relies on shifts being appended in
    // ascending order. With (1500, 9500) and (1520, 9521), 1600 becomes 9521 + 80 = 9601, while
    // 1400 stays as it is.
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), offset,
                                        [](qint64 value, const auto& shift) { return value < shift.first; });
    if (after == shifts_.begin()) return offset;
    const auto& [from, to] = *std::prev(after);
    return to + (offset - from);
}

bool PictureInsertingDevice::mendCrossReferences() {
    // "xref\n0 n\n", n entries of 20 bytes ("%010d 00000 n \n"), the trailer, "startxref\nX\n%%EOF\n".
    static const QByteArray startKey = "startxref\n";
    const qsizetype start = held_.lastIndexOf(startKey);
    const auto table = start < 0 ? std::nullopt : numberAt(held_, start + startKey.size());
    const qint64 heldStart = written_ - held_.size();
    // The table must lie wholly in the held bytes, since those handed on can no longer be changed.
    if (!table || table->first < heldStart) return false;
    const qsizetype at = table->first - heldStart;
    if (!held_.mid(at).startsWith("xref\n0 ")) return false;
    const auto count = numberAt(held_, at + 7);
    if (!count || held_.mid(count->second, 1) != "\n") return false;
    const qsizetype entries = count->second + 1;
    // Keeps every index in the loop below inside the held bytes, whatever count the table states.
    if (entries + count->first * 20 > start) return false;
    for (qint64 i = 0; i < count->first; ++i) {
        const qsizetype entry = entries + i * 20;
        if (held_[entry + 10] != ' ' || held_[entry + 19] != '\n') return false;
        // Only entries marked "n" are in use and hold a byte offset.
        if (held_[entry + 17] != 'n') continue;
        const auto offset = numberAt(held_, entry);
        if (!offset || offset->second != entry + 10) return false;
        const QByteArray mended = QByteArray::number(moved(offset->first)).rightJustified(10, '0');
        // An offset of 10,000,000,000 or more does not fit the ten-digit field. Keeping the width
        // leaves later entries and `start` where they are.
        if (mended.size() != 10) return false;
        held_.replace(entry, 10, mended);
    }
    // This number may change its digit count freely, as only the end marker follows it.
    held_.truncate(start + startKey.size());
    held_ += QByteArray::number(moved(table->first)) + "\n%%EOF\n";
    return true;
}

} // namespace ostrel
