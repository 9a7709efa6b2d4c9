#pragma once

#include "xdg/DesktopServices.h"

#include <vector>

namespace ostrel {

// Desktop services for tests: records what it was asked to open and show.
class FakeDesktopServices final : public DesktopServices {
public:
    std::vector<QUrl> opened;
    // Every path shown, in order, and the paths of each request.
    std::vector<QString> shown;
    std::vector<QStringList> showRequests;

    void openURL(const QUrl& url) override { opened.push_back(url); }
    using DesktopServices::showInFileManager;
    void showInFileManager(const QStringList& paths) override {
        showRequests.push_back(paths);
        shown.insert(shown.end(), paths.begin(), paths.end());
    }
};

} // namespace ostrel
