#include "panel/EmptyState.h"

#include "panel/FilterTitles.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

EmptyState::EmptyState(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), title_(new QLabel(this)), detail_(new QLabel(this)) {
    setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addWidget(detail_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The title repeats the search text as typed, which may come from anything pasted.
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(PanelStyle::font(15, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(PanelStyle::font(12));
    detail_->setWordWrap(true);
    detail_->setAlignment(Qt::AlignCenter);
    // Lines are centred within 340 points.
    detail_->setFixedWidth(340);
    QPalette secondary = detail_->palette();
    secondary.setColor(QPalette::WindowText, PanelStyle::secondary(palette()));
    detail_->setPalette(secondary);
}

void EmptyState::show(const std::string& query, ClipFilter filter, const std::string& openHint) {
    shownSymbol_ = symbol(query, filter);
    symbol_->setPixmap(SymbolIcons::tinted(shownSymbol_, 36, PanelStyle::tertiary(palette()), devicePixelRatioF()));
    title_->setText(title(query, filter));
    detail_->setText(detail(query, filter, openHint));
    // A wrapped label asks for the height of its lines at its fixed width; without a floor the
    // layout may give it the height of one line and cut the rest.
    detail_->setMinimumHeight(detail_->heightForWidth(detail_->width()));
}

QString EmptyState::title(const std::string& query, ClipFilter filter) {
    if (!query.empty()) return QStringLiteral("No results for \u201C") + QString::fromStdString(query) + QStringLiteral("\u201D");
    if (filter == ClipFilter::all) return QStringLiteral("Nothing copied yet");
    return QStringLiteral("No ") + filterTitle(filter).toLower() + QStringLiteral(" yet");
}

QString EmptyState::detail(const std::string& query, ClipFilter filter, const std::string& openHint) {
    if (!query.empty()) return QStringLiteral("Try fewer words, or look in All Types.");
    if (filter != ClipFilter::all) return QStringLiteral("Press Tab to see other types.");
    return QStringLiteral("Copy text, images or files as usual. They show up here. Open this again anytime by ") +
           QString::fromStdString(openHint) + QStringLiteral(".");
}

std::string EmptyState::symbol(const std::string& query, ClipFilter filter) {
    return !query.empty() || filter != ClipFilter::all ? "magnifyingglass" : "list.clipboard";
}

} // namespace ostrel
