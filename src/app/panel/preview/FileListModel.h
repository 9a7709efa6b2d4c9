#pragma once

#include "panel/preview/FileFacts.h"
#include "text/URL.h"

#include <QAbstractListModel>
#include <QCache>

#include <vector>

namespace ostrel {
class IconCache;
} // namespace ostrel

namespace ostrel::preview {

// The rows of a files preview: one per file URL, in the given order, however many. A row's file is
// looked at only when the row is asked for (when it scrolls into sight), and what was seen is kept
// for the most recent rows only, so a list of 10,000 files costs what its visible rows cost. Icons
// come from the icon cache by kind of file.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // Qt::DisplayRole: the file name; Qt::DecorationRole: the icon of its kind.
        WhereRole = Qt::UserRole + 1, // the holding folder's path, or "Moved or deleted"
        ExistsRole,                   // bool
        PathRole,                     // the decoded path
    };

    // How many rows' facts are kept at most.
    static constexpr int keptRows = 256;

    FileListModel(std::vector<URL> urls, IconCache& icons, FileFacts::Probe probe, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What the row's file is, looked at now unless it was lately.
    FileFacts facts(int row) const;

private:
    std::vector<URL> urls_;
    IconCache& icons_;
    FileFacts::Probe probe_;
    mutable QCache<int, FileFacts> facts_;
};

} // namespace ostrel::preview
