#include "panel/preview/FilesPreview.h"

#include "xdg/DesktopServices.h"
#include "panel/preview/ElidedLabel.h"
#include "panel/preview/FileFacts.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel::preview {

namespace {

constexpr int iconSize = 32;

QPixmap iconPixmap(const QIcon& icon, bool dimmed, qreal devicePixelRatio) {
    const QPixmap pixmap = icon.pixmap(QSize(iconSize, iconSize), devicePixelRatio);
    if (!dimmed || pixmap.isNull()) return pixmap;
    QPixmap faded(pixmap.size());
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.4);
    painter.drawPixmap(0, 0, pixmap);
    return faded;
}

QWidget* fileRow(const URL& url, IconCache& icons, DesktopServices& desktop, QWidget* parent) {
    const FileFacts facts = FileFacts::of(url);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("file"));
    row->setProperty("exists", facts.exists);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(10);

    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(iconPixmap(icons.file(url), !facts.exists, row->devicePixelRatioF()));
    layout->addWidget(icon);

    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* name = new ElidedLabel(facts.name, Qt::AlignLeft, row);
    name->setObjectName(QStringLiteral("name"));
    name->setFont(PreviewStyle::font(13, QFont::Medium));
    text->addWidget(name);
    auto* where = new ElidedLabel(facts.whereText(), Qt::AlignLeft, row);
    where->setObjectName(QStringLiteral("where"));
    where->setFont(PreviewStyle::font(11));
    QPalette palette = where->palette();
    palette.setColor(QPalette::WindowText, PreviewStyle::secondary(palette));
    where->setPalette(palette);
    text->addWidget(where);
    layout->addLayout(text, 1);

    if (facts.exists) {
        auto* reveal = new QToolButton(row);
        reveal->setObjectName(QStringLiteral("reveal"));
        reveal->setAutoRaise(true);
        reveal->setIconSize(QSize(16, 16));
        PreviewStyle::setSymbol(reveal, QStringLiteral("magnifyingglass"));
        reveal->setToolTip(QStringLiteral("Show in File Manager"));
        reveal->setFocusPolicy(Qt::NoFocus);
        QObject::connect(reveal, &QToolButton::clicked, row, [&desktop, path = facts.path] { desktop.showInFileManager(path); });
        layout->addWidget(reveal);
    }
    return row;
}

} // namespace

FilesPreview::FilesPreview(const std::vector<URL>& urls, IconCache& icons, DesktopServices& desktop, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(2);
    for (const URL& url : urls) {
        column->addWidget(fileRow(url, icons, desktop, list));
        ++rows_;
    }
    column->addStretch(1);
    setWidget(list);
}

} // namespace ostrel::preview
