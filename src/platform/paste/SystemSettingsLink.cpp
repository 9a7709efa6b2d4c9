/*
 * Builds the README's file URL on first use and hands out that same object for both links from
 * then on.
 */
#include "paste/SystemSettingsLink.h"

#include "xdg/InstallLayout.h"

#include <QString>

namespace ostrel::SystemSettingsLink {

const QUrl& accessibility() {
    static const QUrl url =
        QUrl::fromLocalFile(QString::fromStdString(InstallLayout::readme(InstallLayout::programFolder()).string()));
    return url;
}

const QUrl& privacy() { return accessibility(); }

} // namespace ostrel::SystemSettingsLink
