/*
 * Serves reads from a QMimeData in this process; the QPointer turns null when that object is
 * destroyed, after which there are no targets and reads give nothing.
 */
#include "clipboard/MimeDataSource.h"

namespace ostrel {

std::vector<std::string> MimeDataSource::targets() {
    std::vector<std::string> result;
    if (!mime_) return result;
    for (const QString& format : mime_->formats()) result.push_back(format.toStdString());
    return result;
}

std::optional<Bytes> MimeDataSource::read(const std::string& target, std::int64_t maxBytes) {
    const QString format = QString::fromStdString(target);
    if (!mime_ || !mime_->hasFormat(format)) return std::nullopt;
    const QByteArray data = mime_->data(format);
    // Checked before the copy into Bytes; data of exactly maxBytes still passes.
    if (data.size() > maxBytes) return std::nullopt;
    return Bytes(data.begin(), data.end());
}

} // namespace ostrel
