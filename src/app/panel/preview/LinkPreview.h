#pragma once

#include "text/URL.h"

#include <QWidget>

namespace ostrel {
class DesktopServices;
}

namespace ostrel::preview {

// A link entry: its host name as the title (percent escapes decoded; the whole address when it has
// no host), the whole address below it, selectable, and "Open in Browser", which hands the address
// to the desktop's default application for its scheme.
class LinkPreview final : public QWidget {
    Q_OBJECT

public:
    LinkPreview(const URL& url, DesktopServices& desktop, QWidget* parent = nullptr);

    static QString title(const URL& url);
};

} // namespace ostrel::preview
