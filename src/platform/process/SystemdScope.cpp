/*
 * Works in both directions on systemd's names for application units. Reading takes a process's
 * control group text, walks each path from its last component backwards and turns the first
 * application unit into candidate ids. Writing builds a scope name that the reading side can take
 * apart again, because dashes inside the id are escaped. A separate check tells whether
 * systemd-run can be used to start such a scope. No state is kept between calls.
 */
#include "process/SystemdScope.h"

#include "process/SearchPath.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace ostrel {
namespace {

// "\x2d" and the other \xNN escapes of systemd unit names.
std::string unescaped(std::string_view name) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // All four characters of an escape must be present and valid; a cut-off or malformed one
        // is copied as it stands. For "\x2d" the value is 2 * 16 + 13 = 45, which is "-".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 && hex(name[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// "[<launcher>-]<id>" of an application unit's name, or absent for any other unit.
std::optional<std::string_view> launcherAndID(std::string_view unit) {
    constexpr std::string_view prefix = "app-";
    if (!unit.starts_with(prefix)) return std::nullopt;
    unit.remove_prefix(prefix.size());
    if (unit.ends_with(".scope")) {
        unit.remove_suffix(6);
        // Dashes within the id are escaped, so the last plain dash starts the random part:
        // "gnome-firefox-1234" leaves "gnome-firefox".
        const auto dash = unit.rfind('-'); // the random part
        if (dash == std::string_view::npos || dash == 0) return std::nullopt;
        unit = unit.substr(0, dash);
    } else if (unit.ends_with(".service")) {
        unit.remove_suffix(8);
        // Without an "@", find gives npos and substr keeps the whole name.
        unit = unit.substr(0, unit.find('@'));
    } else {
        return std::nullopt;
    }
    if (unit.empty()) return std::nullopt;
    return unit;
}

bool isPlain(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           (c == '.' && !first);
}

} // namespace

// The id "org.foo-bar" with 7 gives "app-ostrel-org.foo\x2dbar-7.scope", which systemdScopeAppIDs
// reads back with "org.foo-bar" as its first answer.
std::string systemdAppScopeName(std::string_view id, std::uint32_t random) {
    constexpr char digits[] = "0123456789abcdef";
    std::string name = "app-ostrel-";
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Unsigned, because a negative char from a non-ASCII byte would make the shift below a
        // negative index.
        const auto byte = static_cast<unsigned char>(id[i]);
        if (isPlain(id[i], i == 0)) {
            name.push_back(id[i]);
        } else {
            name += "\\x";
            name.push_back(digits[byte >> 4]);
            name.push_back(digits[byte & 0xF]);
        }
    }
    name.push_back('-');
    name += std::to_string(random);
    name += ".scope";
    return name;
}

std::optional<std::string> systemdRunForUserScopes(std::string_view searchPath, std::string_view runtimeDir) {
    namespace fs = std::filesystem;
    // An unset variable handed over as empty text ends here too, before a relative path could be
    // looked up in the working directory.
    if (!runtimeDir.starts_with('/')) return std::nullopt;
    struct stat socket {};
    const std::string manager = (fs::path(runtimeDir) / "systemd" / "private").string();
    if (::stat(manager.c_str(), &socket) != 0 || !S_ISSOCK(socket.st_mode)) return std::nullopt;
    for (const std::string_view folder : searchPathFolders(searchPath)) {
        const fs::path program = fs::path(folder) / "systemd-run";
        if (isExecutableFile(program)) return program.string();
    }
    return std::nullopt;
}

std::vector<std::string> systemdScopeAppIDs(std::string_view cgroup) {
    // Every line is "hierarchy:controllers:path"; the unified hierarchy ("0::") and systemd's own
    // ("name=systemd") both show the unit. The unit nearest the process wins.
    while (!cgroup.empty()) {
        const auto end = cgroup.find('\n');
        std::string_view line = cgroup.substr(0, end);
        // The rest is cut off before the line is examined, so that each "continue" below moves on
        // to the next line.
        cgroup = end == std::string_view::npos ? std::string_view{} : cgroup.substr(end + 1);
        const auto firstColon = line.find(':');
        const auto secondColon = firstColon == std::string_view::npos ? firstColon : line.find(':', firstColon + 1);
        if (secondColon == std::string_view::npos) continue;
        std::string_view path = line.substr(secondColon + 1);
        while (!path.empty()) {
            const auto slash = path.rfind('/');
            const std::string_view unit = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
            // Shortened before the unit is tested, so the inner loop ends even when no component
            // matches. Slices such as "app.slice" are passed over on the way up.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
            const auto name = launcherAndID(unit);
            if (!name) continue;
            std::vector<std::string> ids;
            // Split before unescaping, while the only plain dash is the one after the launcher:
            // "gnome-a\x2db" gives "a-b", then "gnome-a-b".
            if (const auto dash = name->find('-'); dash != std::string_view::npos && dash + 1 < name->size()) {
                ids.push_back(unescaped(name->substr(dash + 1)));
            }
            ids.push_back(unescaped(*name));
            return ids;
        }
    }
    return {};
}

} // namespace ostrel
