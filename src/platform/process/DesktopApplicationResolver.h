#pragma once

#include "process/ApplicationResolver.h"
#include "process/InstallFolders.h"
#include "x11/AppWindows.h"
#include "xdg/DesktopFileIndex.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

struct AppIdentity;

// Names the applications of processes the way capture names the application of a copy (AppIdentity),
// so that both speak of the same desktop-file ids: a process belongs to an application when
//   - it owns one of the application's windows, or
//   - it runs in the application's systemd unit ("app-<id>-….scope", from /proc/PID/cgroup), or
//     descends from one of the application's processes,
// and, in those last two cases, only when its executable lies in the application's own install folder
// (the folder of the program its desktop file starts, or of a window owner's executable), so that a
// shell or a tool started from the application is not counted as the application. Only applications
// with a desktop file are named: the desktop file plays the part of the bundle. The applications whose
// windows have owners among the samples are the running applications.
//
// A process's unit is read once, when it is first seen (and again while it is younger than
// `settleSeconds`, as a launcher may move a new process into its unit just after it started). Used
// from one thread at a time.
class DesktopApplicationResolver final : public ApplicationResolver {
public:
    static constexpr double settleSeconds = 10;

    // `windows` may be null (no desktop). `searchPath` and `home` are $PATH and $HOME.
    DesktopApplicationResolver(std::shared_ptr<const DesktopFileIndex> index, std::unique_ptr<AppWindows> windows,
                               std::filesystem::path procRoot = "/proc", std::string searchPath = environment("PATH"),
                               std::string home = environment("HOME"));
    ~DesktopApplicationResolver() override;

    std::vector<RunningApplication> resolve(std::vector<ProcessSample>& samples) override;

private:
    struct Application;
    using ScopeCache = std::unordered_map<ProcessID, std::vector<std::string>, ProcessIDHash>;

    static std::string environment(const char* name);

    // The application of an identity with a desktop file, made once per pass with its install folder.
    Application* application(const AppIdentity& identity, std::map<std::string, Application>& applications);

    // The ids a process's unit names, from the last pass's cache or from /proc; settled answers go
    // into `next`, the cache of this pass.
    std::vector<std::string> scopeIDs(const ProcessSample& sample, ScopeCache& next) const;

    // The program a desktop file starts, found through $PATH with its links resolved.
    std::optional<std::string> program(const DesktopEntry& entry);

    std::shared_ptr<const DesktopFileIndex> index_;
    std::unique_ptr<AppWindows> windows_;
    std::filesystem::path procRoot_;
    std::string searchPath_;
    SharedFolders shared_;
    ScopeCache scopes_; // the units of the processes of the last pass
    std::map<std::string, std::optional<std::string>> programs_; // Exec value → its program, resolved
};

} // namespace ostrel
