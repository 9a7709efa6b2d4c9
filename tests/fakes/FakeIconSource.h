#pragma once

#include "xdg/IconSource.h"

#include <QColor>
#include <QPixmap>

#include <map>
#include <set>
#include <vector>

namespace ostrel {

// Icons for tests: a plain coloured square for each installed application, each file and each type, and a
// record of every request.
class FakeIconSource final : public IconSource {
public:
    std::set<std::string> installed;
    std::vector<std::string> applicationRequests;
    std::vector<QString> fileRequests;
    std::vector<QString> typeRequests;

    std::optional<QIcon> applicationIcon(const std::string& bundleID) override {
        applicationRequests.push_back(bundleID);
        if (!installed.contains(bundleID)) return std::nullopt;
        return square(Qt::darkBlue);
    }

    QIcon fileIcon(const QString& path) override {
        fileRequests.push_back(path);
        return square(Qt::darkGreen);
    }

    QIcon typeIcon(const QString& mimeType) override {
        typeRequests.push_back(mimeType);
        return square(Qt::darkCyan);
    }

    static QIcon square(const QColor& color) {
        QPixmap pixmap(32, 32);
        pixmap.fill(color);
        return QIcon(pixmap);
    }
};

} // namespace ostrel
