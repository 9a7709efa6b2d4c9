#pragma once

#include "clip/ClipFilter.h"

#include <QWidget>

#include <string>

class QLabel;

namespace ostrel {

// Fills the panel's content area when the loaded list is empty and tells why: nothing copied yet,
// nothing of the chosen type, or no match for the search.
class EmptyState final : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget* parent = nullptr);

    // Shows the texts for a search text, a filter and the sentence telling how the history opens.
    void show(const std::string& query, ClipFilter filter, const std::string& openHint);

    static QString title(const std::string& query, ClipFilter filter);
    static QString detail(const std::string& query, ClipFilter filter, const std::string& openHint);
    // "magnifyingglass" while searching or filtering, else "list.clipboard".
    static std::string symbol(const std::string& query, ClipFilter filter);

    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }
    const std::string& shownSymbol() const { return shownSymbol_; }

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* detail_;
    std::string shownSymbol_;
};

} // namespace ostrel
