#pragma once

#include "clip/ClipItem.h"
#include "history/PreviewContent.h"
#include "locale/DateTimeText.h"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace ostrel {

class IconCache;

// The small table under the preview: where the focused entry came from, when it was last copied and
// how often, and how large its content is. Its texts are not selectable.
class MetadataView final : public QWidget {
    Q_OBJECT

public:
    MetadataView(IconCache& icons, QWidget* parent = nullptr);

    // Shows the facts of `item`; the "Content" row follows `content`, the model's current preview.
    void display(const ClipItem& item, const std::optional<PreviewContent>& content, const DateTimeText& formats);

    // The time of the last copy, and " · N times" when it was copied more than once.
    static std::string copiedText(const ClipItem& item, const DateTimeText& formats);

    // The size and shape of the content; absent while there is no preview, and for links, colours
    // and content that can no longer be shown.
    static std::optional<std::string> detail(const ClipItem& item, const std::optional<PreviewContent>& content,
                                             const icu::Locale& locale);

    // The byte count as the desktop writes file sizes in this locale ("12 kB", "1.5 MB").
    static std::string sizeText(std::int64_t bytes, const icu::Locale& locale);

private:
    QLabel* label(const QString& text);
    QLabel* value();

    IconCache& icons_;
    QLabel* sourceIcon_;
    QLabel* sourceName_;
    QLabel* copied_;
    QLabel* contentLabel_;
    QLabel* content_;
};

} // namespace ostrel
