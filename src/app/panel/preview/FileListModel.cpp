/*
 * Answers the view's requests for one row at a time, decoding the URL and looking at the file on
 * the first request and reusing the kept facts after that. A kept row does not notice a later move
 * or deletion until it drops out of the cache.
 */
#include "panel/preview/FileListModel.h"

#include "panel/preview/IconCache.h"

#include <QIcon>

namespace ostrel::preview {

FileListModel::FileListModel(std::vector<URL> urls, IconCache& icons, FileFacts::Probe probe, QObject* parent)
    : QAbstractListModel(parent), urls_(std::move(urls)), icons_(icons), probe_(std::move(probe)), facts_(keptRows) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(urls_.size());
}

// The row must be in range; data() checks this first. The result is a copy, since the cache owns
// its entry and may delete it on a later insert.
FileFacts FileListModel::facts(int row) const {
    if (const FileFacts* kept = facts_.object(row)) return *kept;
    FileFacts facts = FileFacts::of(urls_[static_cast<std::size_t>(row)], probe_);
    facts_.insert(row, new FileFacts(facts));
    return facts;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Roles the model does not serve, such as fonts, return before the file is looked at.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != WhereRole && role != ExistsRole &&
        role != PathRole)
        return {};
    const FileFacts facts = this->facts(index.row());
    switch (role) {
    case Qt::DisplayRole: return facts.name;
    case Qt::DecorationRole: return icons_.kind(facts.path, facts.isFolder);
    case WhereRole: return facts.whereText();
    case ExistsRole: return facts.exists;
    case PathRole: return facts.path;
    default: return {};
    }
}

} // namespace ostrel::preview
