/*
 * Scans folders for desktop files into a map from id to entry and answers lookups from it. Each
 * lookup takes the mutex and calls refreshIfChanged, which compares the folders' modification
 * times with those kept at the last scan and calls rescan when one differs. Those two helpers
 * rewrite the mutable members without locking, so they must run with the mutex held. Lookups
 * return copies, which stay valid when a later scan clears the map.
 */
#include "xdg/DesktopFileIndex.h"

#include "base/FileBytes.h"
#include "text/AsciiCase.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

bool equalIgnoringCase(std::string_view a, std::string_view b) { return asciiLowercase(a) == asciiLowercase(b); }

// A path that is absent, unreadable or not a directory gives nullopt, which callers treat as a
// missing folder.
std::optional<fs::file_time_type> modificationTime(const fs::path& folder) {
    std::error_code error;
    const auto time = fs::last_write_time(folder, error);
    if (error || !fs::is_directory(folder, error)) return std::nullopt;
    return time;
}

// Desktop files larger than this are not application launchers.
constexpr std::size_t maxDesktopFileBytes = 1 << 20;

// A read that fails with a system_error becomes nullopt, so one bad file costs its own entry and
// not the whole scan.
std::optional<std::string> readSmallFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    try {
        const Bytes bytes = readFileBytes(path, maxDesktopFileBytes);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<fs::path> DesktopFileIndex::applicationFolders() {
    std::vector<fs::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as if the variable were unset, and HOME is tried instead.
    if (dataHome != nullptr && *dataHome == '/') {
        folders.emplace_back(fs::path(dataHome) / "applications");
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        folders.emplace_back(fs::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // The rest after the colon, or nothing after the last part, which ends the loop.
        // "/a::b:/c" yields /a and /c: the empty part and the relative "b" are skipped below.
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (!dir.empty() && dir.front() == '/') folders.emplace_back(fs::path(dir) / "applications");
    }
    return folders;
}

DesktopFileIndex::DesktopFileIndex(std::vector<fs::path> folders, std::string locale)
    : folders_(std::move(folders)), locale_(std::move(locale)) {}

void DesktopFileIndex::refreshIfChanged() const {
    bool changed = !scanned_;
    // A folder that has vanished gives nullopt, which differs from any stored time and so counts
    // as a change.
    for (auto it = seen_.begin(); !changed && it != seen_.end(); ++it) changed = modificationTime(it->first) != it->second;
    for (auto it = missing_.begin(); !changed && it != missing_.end(); ++it) changed = modificationTime(*it).has_value();
    if (changed) rescan();
}

void DesktopFileIndex::rescan() const {
    scanned_ = true;
    seen_.clear();
    missing_.clear();
    entries_.clear();
    order_.clear();
    std::set<std::string> claimed; // ids found in a folder of higher precedence, hidden ones included
    for (const auto& folder : folders_) {
        const auto folderTime = modificationTime(folder);
        if (!folderTime) {
            missing_.push_back(folder);
            continue;
        }
        // Taken before the folder is listed, so a file added during the walk leaves a newer time
        // behind and triggers another scan.
        seen_[folder] = *folderTime;
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            if (it->is_directory(error)) {
                // Subfolders are watched too, because adding a file to one does not alter the time
                // of its parent.
                if (auto time = modificationTime(it->path())) seen_[it->path()] = *time;
            } else if (it->path().extension() == ".desktop") {
                files.push_back(it->path());
            }
        }
        // Directory iteration has no fixed order. Sorting settles which file wins when two in one
        // folder share an id: a/b.desktop and a-b.desktop both become "a-b", and the first sorted
        // is kept.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The id is the path below the folder without its extension, slashes turned to dashes:
            // kde/konsole.desktop gives "kde-konsole".
            std::string id = fs::relative(file, folder, error).replace_extension().generic_string();
            if (error || id.empty()) continue;
            std::replace(id.begin(), id.end(), '/', '-');
            if (claimed.contains(id)) continue;
            const auto text = readSmallFile(file);
            if (!text) continue;
            auto entry = DesktopEntry::parse(*text, id, file.string(), locale_);
            if (!entry) continue;
            // Claimed only once the file has parsed, so an unreadable or invalid one leaves the id
            // free for a later folder. A hidden entry claims its id but is not stored, which is
            // how it masks later ones.
            claimed.insert(id);
            if (entry->hidden) continue;
            // Added together with the map entry: byWindowClass looks up each id of order_ with
            // at(), which would throw for one not in the map.
            order_.push_back(id);
            entries_.emplace(id, std::move(*entry));
        }
    }
}

std::optional<DesktopEntry> DesktopFileIndex::byID(std::string_view id) const {
    std::lock_guard lock(mutex_);
    refreshIfChanged();
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

std::optional<DesktopEntry> DesktopFileIndex::byWindowClass(std::string_view instance, std::string_view windowClass) const {
    std::lock_guard lock(mutex_);
    refreshIfChanged();
    std::vector<std::string_view> names;
    for (const auto name : {windowClass, instance}) {
        if (!name.empty()) names.push_back(name);
    }
    if (names.empty()) return std::nullopt;

    // Entries are the outer loop, so an entry of higher precedence wins even if it matches only
    // the instance and a later one matches the class.
    const auto first = [&](const auto& matches) -> std::optional<DesktopEntry> {
        for (const auto& id : order_) {
            const DesktopEntry& entry = entries_.at(id);
            for (const auto name : names) {
                if (matches(entry, name)) return entry;
            }
        }
        return std::nullopt;
    };
    // Each pass goes through all entries before a weaker rule is tried, so an exact match in the
    // last folder beats a case-insensitive one in the first.
    if (auto e = first([](const DesktopEntry& d, std::string_view n) { return d.startupWMClass == n; })) return e;
    if (auto e = first([](const DesktopEntry& d, std::string_view n) {
            return d.startupWMClass && equalIgnoringCase(*d.startupWMClass, n);
        })) {
        return e;
    }
    if (auto e = first([](const DesktopEntry& d, std::string_view n) { return equalIgnoringCase(d.id, n); })) return e;
    return first([](const DesktopEntry& d, std::string_view n) {
        const auto dot = d.id.rfind('.');
        return dot != std::string::npos && equalIgnoringCase(std::string_view(d.id).substr(dot + 1), n);
    });
}

std::vector<DesktopEntry> DesktopFileIndex::applications() const {
    std::lock_guard lock(mutex_);
    refreshIfChanged();
    std::vector<DesktopEntry> result;
    for (const auto& [id, entry] : entries_) {
        // NoDisplay entries are left out only here; byID and byWindowClass still find them.
        if (!entry.noDisplay) result.push_back(entry);
    }
    return result;
}

} // namespace ostrel
