#pragma once

#include "xdg/DesktopEntry.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The installed applications' desktop files, found under the XDG data folders and looked up by
// desktop-file id or by a window's WM_CLASS. An id found in an earlier folder hides the same id in
// later ones, and Hidden=true hides it altogether. The index is read on first use and read again when a
// folder it scanned has changed, so applications installed while the program runs are found. Safe to use
// from several threads.
class DesktopFileIndex {
public:
    // $XDG_DATA_HOME/applications (default ~/.local/share), then applications/ in each folder of
    // $XDG_DATA_DIRS (default /usr/local/share:/usr/share), in that order of precedence.
    static std::vector<std::filesystem::path> applicationFolders();

    explicit DesktopFileIndex(std::vector<std::filesystem::path> folders = applicationFolders(),
                              std::string locale = DesktopEntry::messagesLocale());

    std::optional<DesktopEntry> byID(std::string_view id) const;

    // The application that maps windows of this WM_CLASS: StartupWMClass equal to the class or the
    // instance (exactly, then ignoring case), else a desktop-file id equal to one of them ignoring case,
    // else an id whose last dot-separated part equals one of them ignoring case
    // ("keepassxc" → org.keepassxc.KeePassXC).
    std::optional<DesktopEntry> byWindowClass(std::string_view instance, std::string_view windowClass) const;

    // Every visible application (neither hidden nor NoDisplay), by id.
    std::vector<DesktopEntry> applications() const;

private:
    void refreshIfChanged() const;
    void rescan() const;

    std::vector<std::filesystem::path> folders_;
    std::string locale_;
    mutable std::mutex mutex_;
    mutable bool scanned_ = false;
    mutable std::map<std::filesystem::path, std::filesystem::file_time_type> seen_; // scanned folders
    mutable std::vector<std::filesystem::path> missing_;                           // folders absent at scan
    mutable std::map<std::string, DesktopEntry, std::less<>> entries_;
    mutable std::vector<std::string> order_; // ids in order of precedence (folder, then path)
};

} // namespace ostrel
