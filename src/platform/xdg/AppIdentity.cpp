/*
 * Turns the hints a window carries, or a bare desktop-file id, into one application identity.
 * ofWindow tries the hints in a fixed order and stops at the first that gives an id. A declared id
 * goes through ofID for its lookup, while the window class is matched against the index directly.
 * An empty hint counts as a missing one.
 */
#include "xdg/AppIdentity.h"

namespace ostrel {
namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// "org.kde.dolphin", "org.kde.dolphin.desktop" and "/usr/share/applications/org.kde.dolphin.desktop" all
// name the id org.kde.dolphin.
std::string idFromDesktopFileHint(std::string hint) {
    if (const auto slash = hint.rfind('/'); slash != std::string::npos) hint.erase(0, slash + 1);
    constexpr std::string_view suffix = ".desktop";
    if (hint.size() > suffix.size() && hint.ends_with(suffix)) hint.resize(hint.size() - suffix.size());
    return hint;
}

} // namespace

AppIdentity AppIdentity::ofID(std::string_view id, const DesktopFileIndex& index) {
    AppIdentity identity{std::string(id), std::string(id), index.byID(id)};
    if (identity.desktopEntry) identity.name = identity.desktopEntry->name;
    return identity;
}

std::optional<AppIdentity> AppIdentity::ofWindow(const WindowAppHints& hints, const DesktopFileIndex& index) {
    const std::string instance = hints.wmClassInstance.value_or("");
    const std::string windowClass = present(hints.wmClassClass) ? *hints.wmClassClass : instance;

    std::optional<std::string> declaredID;
    if (present(hints.gtkApplicationID)) {
        declaredID = *hints.gtkApplicationID;
    } else if (present(hints.kdeDesktopFile)) {
        declaredID = idFromDesktopFileHint(*hints.kdeDesktopFile);
        // A hint that ends in a slash leaves nothing; without the reset, the empty id would win
        // over the window class.
        if (declaredID->empty()) declaredID.reset();
    }
    if (declaredID) {
        AppIdentity identity = ofID(*declaredID, index);
        if (!identity.desktopEntry && !windowClass.empty()) identity.name = windowClass;
        return identity;
    }
    if (windowClass.empty()) return std::nullopt;
    if (auto entry = index.byWindowClass(instance, windowClass)) {
        // Initializers in braces run left to right, so id and name are copied before entry is
        // moved from.
        return AppIdentity{entry->id, entry->name, std::move(entry)};
    }
    return AppIdentity{windowClass, windowClass, std::nullopt};
}

} // namespace ostrel
