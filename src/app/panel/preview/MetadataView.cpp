/*
 * Shows up to three rows of facts about an entry: where it came from, when it was copied and what
 * it holds. The constructor makes the labels empty, and display() fills them for each entry, so
 * one view serves many entries in turn. Each call sets or hides every changing part, which keeps
 * anything of the previous entry from showing. The texts come from copiedText(), detail() and
 * sizeText(), which touch no widget.
 */
#include "panel/preview/MetadataView.h"

#include "base/Overloaded.h"
#include "locale/GroupedNumber.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace ostrel {

namespace {

constexpr int iconSize = 14;


} // namespace

MetadataView::MetadataView(IconCache& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
    // Set on the parent so that the labels inherit it.
    setFont(PreviewStyle::font(11));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 12, 18, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(5);

    auto* source = new QWidget(this);
    auto* sourceRow = new QHBoxLayout(source);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(5);
    sourceIcon_ = new QLabel(source);
    sourceIcon_->setObjectName(QStringLiteral("sourceIcon"));
    sourceIcon_->setFixedSize(iconSize, iconSize);
    // Created as a child of the view; adding it to the row's layout moves it under the source
    // widget.
    sourceName_ = value();
    sourceName_->setObjectName(QStringLiteral("source"));
    sourceRow->addWidget(sourceIcon_);
    sourceRow->addWidget(sourceName_, 1);

    copied_ = value();
    copied_->setObjectName(QStringLiteral("copied"));
    contentLabel_ = label(QStringLiteral("Content"));
    content_ = value();
    content_->setObjectName(QStringLiteral("content"));

    grid->addWidget(label(QStringLiteral("Source")), 0, 0);
    grid->addWidget(source, 0, 1);
    grid->addWidget(label(QStringLiteral("Copied")), 1, 0);
    grid->addWidget(copied_, 1, 1);
    grid->addWidget(contentLabel_, 2, 0);
    grid->addWidget(content_, 2, 1);
    // The values take all spare width, and the captions stay as narrow as their text.
    grid->setColumnStretch(1, 1);
}

QLabel* MetadataView::label(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PreviewStyle::makeSecondary(label);
    return label;
}

// Values can carry names from other applications, so they are plain text and markup in them is
// shown literally.
QLabel* MetadataView::value() {
    auto* value = new QLabel(this);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::NoTextInteraction);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return value;
}

void MetadataView::display(const ClipItem& item, const std::optional<PreviewContent>& content,
                        const DateTimeText& formats) {
    const auto icon = icons_.app(item.source.bundleID);
    // A hidden icon takes no room, so the name moves to the left edge. The old pixmap may remain
    // in the label but is not seen.
    sourceIcon_->setVisible(icon.has_value());
    // At a pixel ratio of 2 this asks for 28 physical pixels to fill the 14 logical ones.
    if (icon) sourceIcon_->setPixmap(icon->pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    // Only an absent name becomes "Unknown"; one that is present but empty stays empty.
    sourceName_->setText(QString::fromStdString(item.source.name.value_or("Unknown")));
    copied_->setText(QString::fromStdString(copiedText(item, formats)));
    const auto detailText = detail(item, content, formats.locale());
    // Caption and value are hidden together, so no caption is left without its text.
    contentLabel_->setVisible(detailText.has_value());
    content_->setVisible(detailText.has_value());
    content_->setText(QString::fromStdString(detailText.value_or("")));
}

std::string MetadataView::copiedText(const ClipItem& item, const DateTimeText& formats) {
    std::string text = formats.dateAndTime(item.lastCopiedAt);
    // A single copy shows the date alone; a count of 3 adds " · 3 times".
    if (item.copyCount >= 2) text += " · " + std::to_string(item.copyCount) + " times";
    return text;
}

// Returns nothing when there is no content or its kind has no description, and display() then
// hides the row. The size is the entry's stored byte count, not one measured from the content.
std::optional<std::string> MetadataView::detail(const ClipItem& item, const std::optional<PreviewContent>& content,
                                                const icu::Locale& locale) {
    if (!content) return std::nullopt;
    const std::string size = sizeText(item.byteSize, locale);
    return std::visit(
        Overloaded{
            [&](const PreviewContent::Files& files) -> std::optional<std::string> {
                if (files.urls.size() == 1) return "1 file";
                return std::to_string(files.urls.size()) + " files";
            },
            [&](const PreviewContent::Image&) -> std::optional<std::string> {
                // Both dimensions are needed; if either is absent, the size stands alone.
                // Otherwise the text reads like "800 × 600 pixels · 1.5 MB".
                if (!item.imageWidth || !item.imageHeight) return size;
                return std::to_string(*item.imageWidth) + " × " + std::to_string(*item.imageHeight) + " pixels · " +
                       size;
            },
            [&](const PreviewContent::Text& text) -> std::optional<std::string> {
                // The singular is chosen by the count itself; other counts, 0 included, take the
                // plural and are grouped for the locale.
                const std::string lines =
                    text.lineCount == 1 ? std::string("1 line") : groupedNumber(text.lineCount, locale) + " lines";
                return groupedNumber(text.characterCount, locale) + " characters · " + lines + " · " + size;
            },
            [](const auto&) -> std::optional<std::string> { return std::nullopt; },
        },
        content->value);
}

// The ICU locale's name, such as "de_DE", selects the matching Qt locale, so the decimal separator
// follows the same language as the counts.
std::string MetadataView::sizeText(std::int64_t bytes, const icu::Locale& locale) {
    // Decimal units as file managers show file sizes; whole bytes and kilobytes, one decimal for
    // megabytes and two from gigabytes on.
    const QLocale qtLocale(QString::fromLatin1(locale.getName()));
    // In English, 3,400 bytes give "3 kB", 1,500,000 give "1.5 MB" and 2,340,000,000 give "2.34
    // GB". The limits are powers of 1000 to match the SI units used below.
    int decimals = 0;
    if (bytes >= 1'000'000'000) decimals = 2;
    else if (bytes >= 1'000'000) decimals = 1;
    return qtLocale.formattedDataSize(bytes, decimals, QLocale::DataSizeSIFormat).toStdString();
}

} // namespace ostrel
