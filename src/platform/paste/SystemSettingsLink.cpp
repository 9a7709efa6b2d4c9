#include "paste/SystemSettingsLink.h"

namespace ostrel::SystemSettingsLink {

const QUrl& accessibility() {
    static const QUrl url = QUrl::fromLocalFile(QStringLiteral(OSTREL_DOC_DIR "/README.md"));
    return url;
}

const QUrl& privacy() {
    static const QUrl url = QUrl::fromLocalFile(QStringLiteral(OSTREL_DOC_DIR "/README.md"));
    return url;
}

} // namespace ostrel::SystemSettingsLink
