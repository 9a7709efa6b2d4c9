/*
 * Assigns each process sample to an application and collects the applications that own windows.
 * One pass of resolve goes from window owners to systemd units to parent processes, and the
 * strongest evidence wins. The order matters: window owners add their folders to the application
 * first, and the later steps test executables against those folders. Application records live for
 * one pass, while unit ids are carried from one pass to the next and resolved programs are kept as
 * long as the resolver.
 */
#include "process/DesktopApplicationResolver.h"

#include "memory/ProcFiles.h"
#include "process/SystemdScope.h"
#include "xdg/AppIdentity.h"
#include "xdg/DesktopExec.h"

#include <cstdlib>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

} // namespace

// What one pass knows of an application. The folders start with the program of the desktop file
// and grow with each window owner's executable.
struct DesktopApplicationResolver::Application {
    AppBundle bundle;
    InstallFolders folders;
};

// An unset variable reads as an empty string, because a std::string can't be built from the null
// that getenv returns.
std::string DesktopApplicationResolver::environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// shared_ is built from the member searchPath_, as the parameter has been moved from by then; this
// relies on searchPath_ being declared before shared_.
DesktopApplicationResolver::DesktopApplicationResolver(std::shared_ptr<const DesktopFileIndex> index,
                                                       std::unique_ptr<AppWindows> windows, fs::path procRoot,
                                                       std::string searchPath, std::string home)
    : index_(std::move(index)),
      windows_(std::move(windows)),
      procRoot_(std::move(procRoot)),
      searchPath_(std::move(searchPath)),
      shared_(searchPath_, std::move(home)) {}

DesktopApplicationResolver::~DesktopApplicationResolver() = default;

// Failed lookups are remembered too, as an empty optional, so an Exec value is resolved at most
// once in the resolver's life.
std::optional<std::string> DesktopApplicationResolver::program(const DesktopEntry& entry) {
    if (!entry.exec) return std::nullopt;
    if (const auto known = programs_.find(*entry.exec); known != programs_.end()) return known->second;
    const std::optional<std::string> result = desktopExecProgram(*entry.exec, searchPath_);
    programs_.emplace(*entry.exec, result);
    return result;
}

// Returns the pass's single record for the identity's bundle id, or null without a bundle. The
// pointers stay valid while more applications are added, because a std::map never moves its
// elements; resolve keeps them through the whole pass.
DesktopApplicationResolver::Application*
DesktopApplicationResolver::application(const AppIdentity& identity, std::map<std::string, Application>& applications) {
    auto bundle = identity.bundle();
    if (!bundle) return nullptr;
    if (const auto known = applications.find(bundle->id); known != applications.end()) return &known->second;
    Application app{std::move(*bundle), InstallFolders(shared_)};
    if (const auto started = program(*identity.desktopEntry)) app.folders.add(*started);
    const std::string id = app.bundle.id;
    return &applications.emplace(id, std::move(app)).first->second;
}

// The key pairs the pid with the start time, so a later process that reuses the pid doesn't
// inherit the old one's unit. A failed read is not cached and is tried again next pass. A process
// first seen 3 s after its start is read but not kept; seen again at 12 s it is read once more and
// then cached, even if it names no id.
std::vector<std::string> DesktopApplicationResolver::scopeIDs(const ProcessSample& sample, ScopeCache& next) const {
    const ProcessID key{sample.pid, sample.startedAt};
    if (const auto known = scopes_.find(key); known != scopes_.end()) {
        next.insert(*known);
        return known->second;
    }
    char buffer[4096];
    const proc::FileDescriptor root = proc::openFolder(procRoot_.c_str());
    const std::string name = std::to_string(sample.pid) + "/cgroup";
    const auto contents = root ? proc::readFile(root.get(), name.c_str(), buffer) : std::nullopt;
    if (!contents) return {};
    auto ids = systemdScopeAppIDs(contents->text);
    // A young process may still be on its way into its unit: it is read again next time.
    if (sample.startedAt && (now() - *sample.startedAt).count() >= settleSeconds) next.emplace(key, ids);
    return ids;
}

std::vector<RunningApplication> DesktopApplicationResolver::resolve(std::vector<ProcessSample>& samples) {
    std::map<std::string, Application> applications;
    std::unordered_map<std::int32_t, std::size_t> byPid;
    byPid.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) byPid.emplace(samples[i].pid, i);

    // Window owners first: a window names its application outright, and makes it a running one.
    std::vector<Application*> owned(samples.size(), nullptr);
    // running keeps the order in which the windows first name each application, and runningIndex
    // maps a bundle id to its position there.
    std::vector<RunningApplication> running;
    std::map<std::string, std::size_t, std::less<>> runningIndex;
    const std::vector<AppWindow> windows = windows_ ? windows_->windows() : std::vector<AppWindow>{};
    for (const AppWindow& window : windows) {
        const auto sample = byPid.find(window.pid);
        // Skips windows of processes outside the samples and of owners already named, so a process
        // is listed as an owner once however many windows it has. A window that names no
        // application leaves the slot empty, and the next window of that process may still fill
        // it.
        if (sample == byPid.end() || owned[sample->second] != nullptr) continue;
        const auto identity = AppIdentity::ofWindow(window.hints, *index_);
        Application* app = identity ? application(*identity, applications) : nullptr;
        if (app == nullptr) continue;
        const ProcessSample& owner = samples[sample->second];
        owned[sample->second] = app;
        app->folders.add(owner.path);
        auto [entry, added] = runningIndex.try_emplace(app->bundle.id, running.size());
        if (added) running.push_back(RunningApplication{app->bundle, {}});
        running[entry->second].owners.push_back(owner.cpu().id());
    }

    // Then the systemd units; each id is looked up once per pass.
    ScopeCache scopes;
    std::map<std::string, Application*, std::less<>> byID;
    std::vector<Application*> scoped(samples.size(), nullptr);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (owned[i] != nullptr) continue;
        for (const auto& id : scopeIDs(samples[i], scopes)) {
            auto found = byID.find(id);
            // A null result is stored as well, so an id without an application isn't looked up
            // again for the other processes of its unit.
            if (found == byID.end()) found = byID.emplace(id, application(AppIdentity::ofID(id, *index_), applications)).first;
            // The first id that leads to an application wins; the remaining ones are not tried.
            if ((scoped[i] = found->second) != nullptr) break;
        }
    }
    // Only entries copied during this pass survive, which drops ended processes and keeps the
    // cache from growing.
    scopes_ = std::move(scopes);

    // Members: owners; processes of a unit, or descendants of a member, inside the install folders.
    enum class State { open, visiting, done };
    std::vector<State> states(samples.size(), State::open);
    std::vector<Application*> members(samples.size(), nullptr);
    // Finds a sample's application by recursion up the parents, storing each answer so that shared
    // ancestors are worked out once. Owners are taken without a folder test. Inheritance passes
    // only through members: if /opt/app/app starts /bin/sh, which starts /opt/app/helper, the
    // shell fails the folder test and the helper inherits nothing from it.
    const auto memberOf = [&](auto& self, std::size_t i) -> Application* {
        if (states[i] != State::open) return members[i]; // done, or a loop of reused process ids
        states[i] = State::visiting;
        Application* app = owned[i];
        if (app == nullptr && scoped[i] != nullptr && scoped[i]->folders.contains(samples[i].path)) app = scoped[i];
        if (app == nullptr) {
            const auto parent = byPid.find(samples[i].parent);
            // A parent that wasn't sampled ends the climb, and so does a process given as its own
            // parent.
            if (parent != byPid.end() && parent->second != i) {
                Application* inherited = self(self, parent->second);
                if (inherited != nullptr && inherited->folders.contains(samples[i].path)) app = inherited;
            }
        }
        states[i] = State::done;
        return members[i] = app;
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Application* app = memberOf(memberOf, i);
        // Copies the bundle, since the application records go away when resolve returns, and
        // clears the name a sample may have brought along.
        samples[i].app = app == nullptr ? std::nullopt : std::optional<AppBundle>(app->bundle);
    }
    return running;
}

} // namespace ostrel
