/*
 * Gathers applications from open windows, desktop entries and the copy history, and gives them
 * identifiers and names that can be compared with each other. The list of open applications is
 * made first and then serves both other functions: one merges it into the offers, the other
 * matches a program file against it.
 */
#include "settings/ApplicationOffers.h"

#include "x11/AppWindows.h"
#include "xdg/DesktopExec.h"
#include "xdg/DesktopFileIndex.h"

#include <QString>

#include <set>

namespace ostrel::ApplicationOffers {
namespace fs = std::filesystem;

// Windows without an identity are skipped, and the rest are kept once per pair of identifier and
// program. Two windows of one program give one entry, while the same identifier run from two
// programs gives two, so that either file can be matched later. An unreadable link leaves the
// program empty, and the application is still listed.
std::vector<OpenApplication> openApplications(AppWindows& windows, const DesktopFileIndex& index,
                                              const fs::path& procRoot) {
    std::vector<OpenApplication> result;
    std::set<std::pair<std::string, std::string>> seen;
    for (const AppWindow& window : windows.windows()) {
        auto identity = AppIdentity::ofWindow(window.hints, index);
        if (!identity) continue;
        std::string program;
        if (window.pid > 0) {
            std::error_code unreadable;
            program = fs::read_symlink(procRoot / std::to_string(window.pid) / "exe", unreadable).string();
        }
        // The set takes copies, so both values are still whole when they are moved into the
        // result.
        if (!seen.emplace(identity->id, program).second) continue;
        result.push_back({std::move(*identity), std::move(program)});
    }
    return result;
}

// The first source to bring an identifier decides its name: installed entries, then history, then
// open windows. If "a" is installed as "Alpha" and recorded as "A", only "Alpha" is offered.
// Seeding the set with ownID keeps that one out of all three.
std::vector<IgnoredApp> offered(const std::vector<DesktopEntry>& installed, std::string_view currentDesktops,
                                const std::vector<SourceApp>& history, const std::vector<OpenApplication>& open,
                                std::string_view ownID) {
    std::vector<IgnoredApp> apps;
    std::set<std::string, std::less<>> ids{std::string(ownID)};
    const auto add = [&](const std::string& id, const std::string& name) {
        if (id.empty() || !ids.insert(id).second) return;
        apps.push_back({id, name.empty() ? id : name});
    };
    for (const DesktopEntry& entry : installed) {
        // An entry the menus do not list leaves its identifier free, so history or an open window
        // can still offer it.
        if (entry.isListedIn(currentDesktops)) add(entry.id, entry.name);
    }
    for (const SourceApp& source : history) add(source.bundleID.value_or(""), source.name.value_or(""));
    for (const OpenApplication& app : open) add(app.identity.id, app.identity.name);
    return apps;
}

// Tries the open applications first, then the desktop entries, and last a name made from the
// file's own. Symbolic links are resolved for the comparisons, as the links read from running
// processes name the real file; a path that cannot be resolved goes straight to the last step.
IgnoredApp programApplication(const fs::path& program, const std::vector<OpenApplication>& open,
                              const DesktopFileIndex& index, std::string_view searchPath) {
    std::error_code unresolved;
    const std::string path = fs::canonical(program, unresolved).string();
    if (!unresolved) {
        for (const OpenApplication& app : open) {
            if (app.program == path) return {app.identity.id, app.identity.name};
        }
        for (const DesktopEntry& entry : index.applications()) {
            if (entry.exec && desktopExecProgram(*entry.exec, searchPath) == path) return {entry.id, entry.name};
        }
    }
    // As GTK and Qt name a window's class after the program when the application says nothing else.
    const QString file = QString::fromStdString(program.filename().string());
    // A file called "viewer" gives the instance "viewer" and the class "Viewer". If the index
    // finds no identity for them, the class itself stands in.
    const std::string windowClass = (file.left(1).toUpper() + file.mid(1)).toStdString();
    WindowAppHints hints;
    hints.wmClassInstance = file.toStdString();
    hints.wmClassClass = windowClass;
    const AppIdentity identity = AppIdentity::ofWindow(hints, index).value_or(AppIdentity{windowClass, windowClass, {}});
    return {identity.id, identity.name};
}

} // namespace ostrel::ApplicationOffers
