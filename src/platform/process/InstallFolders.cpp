/*
 * Decides whether an executable belongs to an application by where it lies. SharedFolders is
 * filled once with the folders that prove nothing, and InstallFolders asks it in add before
 * claiming an executable's folder. A later contains then needs only exact paths and folder
 * prefixes. All of it compares text and never touches the disk, so paths have to arrive resolved.
 */
#include "process/InstallFolders.h"

#include "process/SearchPath.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

// Folders of the file-system hierarchy that are shared by definition.
constexpr std::array<std::string_view, 22> hierarchyFolders{
    "/",          "/bin",           "/sbin",       "/lib",           "/lib32",           "/lib64",
    "/usr",       "/usr/bin",       "/usr/sbin",   "/usr/games",     "/usr/libexec",     "/usr/lib",
    "/usr/lib32", "/usr/lib64",     "/usr/share",  "/usr/local",     "/usr/local/bin",   "/usr/local/sbin",
    "/usr/local/lib", "/usr/local/libexec", "/usr/local/share", "/opt"};

// Lets "/usr/bin/" match "/usr/bin" in the exact comparison of contains; the size check keeps "/"
// itself from becoming empty.
std::string withoutTrailingSlashes(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

// "/opt/app/run" gives "/opt/app", "/run" gives "/", and a path without a slash gives an empty
// view.
std::string_view parentOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

} // namespace

SharedFolders::SharedFolders(std::string_view searchPath, std::string home) {
    folders_.assign(hierarchyFolders.begin(), hierarchyFolders.end());
    for (const std::string_view folder : searchPathFolders(searchPath)) folders_.push_back(withoutTrailingSlashes(folder));
    if (home.starts_with('/')) folders_.push_back(withoutTrailingSlashes(home));
}

// Subfolders of a shared folder are not shared themselves: "/usr/lib" is, "/usr/lib/app" is not.
bool SharedFolders::contains(std::string_view folder) const {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return true;
    // The multiarch library folders, /usr/lib/x86_64-linux-gnu and the like.
    const auto parent = parentOf(folder);
    return (parent == "/usr/lib" || parent == "/lib") && folder.find("-linux-") != std::string_view::npos;
}

void InstallFolders::add(const std::string& executable) {
    if (!executable.starts_with('/')) return;
    // Recorded before the folder is judged, so a program in /usr/bin still matches by its own
    // path.
    if (std::find(executables_.begin(), executables_.end(), executable) == executables_.end()) {
        executables_.push_back(executable);
    }
    const auto folder = parentOf(executable);
    if (folder.empty() || shared_->contains(folder)) return;
    // The closing slash stops "/opt/app/" from matching "/opt/application/run".
    std::string prefix = folder == "/" ? std::string("/") : std::string(folder) + "/";
    if (std::find(folders_.begin(), folders_.end(), prefix) == folders_.end()) folders_.push_back(std::move(prefix));
}

bool InstallFolders::contains(std::string_view executable) const {
    if (std::find(executables_.begin(), executables_.end(), executable) != executables_.end()) return true;
    return std::any_of(folders_.begin(), folders_.end(), [&](const auto& f) { return executable.starts_with(f); });
}

} // namespace ostrel
