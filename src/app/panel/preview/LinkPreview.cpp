/*
 * Builds the title, the address and the button once from the URL; later only the button acts,
 * passing the address on to the desktop services. Both texts are shown as plain text and limited
 * in height, so a very long address cannot push the button out of the pane.
 */
#include "panel/preview/LinkPreview.h"

#include "xdg/DesktopServices.h"
#include "panel/preview/PreviewStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel::preview {

namespace {

// A wrapping label that shows at most `lines` lines of its text.
QLabel* wrappingLabel(const QString& text, const QFont& font, int lines, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setText(text);
    // With a line spacing of 24, two lines allow 48 pixels. The rest is cut off without an
    // ellipsis, and top alignment makes the first lines the ones that stay.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

QString LinkPreview::title(const URL& url) {
    // A host can be absent, as in a mailto address, or present but empty; both fall back to the
    // whole address.
    if (!url.host() || url.host()->empty()) return QString::fromStdString(url.string());
    return QString::fromStdString(percentDecoded(*url.host()));
}

LinkPreview::LinkPreview(const URL& url, DesktopServices& desktop, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(8);

    // The class name is needed because the variable being declared already hides the method.
    auto* title = wrappingLabel(LinkPreview::title(url), PreviewStyle::font(20, QFont::DemiBold), 2, this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    auto* address = wrappingLabel(QString::fromStdString(url.string()), PreviewStyle::font(12), 8, this);
    address->setObjectName(QStringLiteral("address"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PreviewStyle::makeSecondary(address);
    column->addWidget(address);

    column->addSpacing(6);
    auto* open = PreviewStyle::barButton(QStringLiteral("Open in Browser"), QStringLiteral("arrow.up.right.square"),
                                         QString(), this);
    open->setObjectName(QStringLiteral("open"));
    const QUrl target = QUrl(QString::fromStdString(url.string()));
    // The target is copied into the handler, as the URL may be gone by the time of a click. The
    // services are held by reference and must outlive this widget.
    connect(open, &QPushButton::clicked, this, [&desktop, target] { desktop.openURL(target); });
    column->addWidget(open, 0, Qt::AlignLeft);
    column->addStretch(1);
}

} // namespace ostrel::preview
