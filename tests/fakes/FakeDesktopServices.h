#pragma once

#include "xdg/DesktopServices.h"

#include <vector>

namespace ostrel {

// Desktop services for tests: records what it was asked to open and show.
class FakeDesktopServices final : public DesktopServices {
public:
    std::vector<QUrl> opened;
    std::vector<QString> shown;

    void openURL(const QUrl& url) override { opened.push_back(url); }
    void showInFileManager(const QString& path) override { shown.push_back(path); }
};

} // namespace ostrel
