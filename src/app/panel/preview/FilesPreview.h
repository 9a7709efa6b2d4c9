#pragma once

#include "text/URL.h"

#include <QScrollArea>

#include <vector>

namespace ostrel {
class DesktopServices;
class IconCache;
} // namespace ostrel

namespace ostrel::preview {

// A file entry with several files: one row per file in a vertical scroll view, each with the file's
// icon (dimmed when the file is gone), its name, the folder that holds it or "Moved or deleted",
// and a button that shows it in the file manager while it exists.
class FilesPreview final : public QScrollArea {
    Q_OBJECT

public:
    FilesPreview(const std::vector<URL>& urls, IconCache& icons, DesktopServices& desktop, QWidget* parent = nullptr);

    int rowCount() const { return rows_; }

private:
    int rows_ = 0;
};

} // namespace ostrel::preview
