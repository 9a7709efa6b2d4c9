#pragma once

#include "clipboard/SelectionSource.h"

#include <QMimeData>
#include <QPointer>

namespace ostrel {

// The content this process itself put on the clipboard, read straight from its QMimeData: asking the X
// server for it would make this process wait on its own answer.
class MimeDataSource final : public SelectionSource {
public:
    explicit MimeDataSource(const QMimeData* mime) : mime_(mime) {}

    std::vector<std::string> targets() override;
    std::optional<Bytes> read(const std::string& target, std::int64_t maxBytes) override;

private:
    QPointer<const QMimeData> mime_;
};

} // namespace ostrel
