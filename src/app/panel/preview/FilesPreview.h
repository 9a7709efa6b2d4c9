#pragma once

#include "panel/preview/FileFacts.h"
#include "text/URL.h"

#include <QListView>

#include <vector>

namespace ostrel {
class DesktopServices;
class IconCache;
} // namespace ostrel

namespace ostrel::preview {

class FileListModel;
class FileRowDelegate;

// A file entry with several files: one row per file in a vertical scroll view, each with the icon of
// its kind (dimmed when the file is gone), its name, the folder that holds it or "Moved or deleted",
// and a button that shows it in the file manager while it exists. Rows are drawn as they come into
// sight and only their files are looked at, so the view shows at once and costs what is on screen,
// whatever the number of files.
class FilesPreview final : public QListView {
    Q_OBJECT

public:
    FilesPreview(std::vector<URL> urls, IconCache& icons, DesktopServices& desktop, QWidget* parent = nullptr,
                 FileFacts::Probe probe = &FileFacts::look);

    int rowCount() const;
    FileListModel& rows() const { return *rows_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hover(int row);

    FileListModel* rows_;
    FileRowDelegate* delegate_;
    int hoveredRow_ = -1;
};

} // namespace ostrel::preview
