#pragma once

// The settings window's collaborators, played by fakes: preferences over a settings store in memory,
// the permission status, the login item, other programs' grabs, icons, and the window's actions,
// which count their calls and answer the choices the test has prepared.

#include "FakeIconSource.h"
#include "FakeLoginItem.h"
#include "FakePermissions.h"
#include "FakeShortcutAvailability.h"
#include "panel/preview/IconCache.h"
#include "settings/AppStatus.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "settings/SettingsServices.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel::test {

struct SettingsWorld {
    explicit SettingsWorld(std::map<std::string, SettingValue> stored = {}) : settings(std::move(stored)) {}

    SettingsServices services() { return servicesWith(preferences, login); }

    // The same over other preferences or another login item.
    SettingsServices servicesWith(Preferences& settingsOf, LoginItem& loginItem) {
        return SettingsServices{
            .preferences = settingsOf,
            .status = status,
            .loginItem = loginItem,
            .shortcutAvailability = availability,
            .icons = icons,
            .clearHistory = [this] { ++cleared; },
            .showWelcome = [this] { ++welcomes; },
            .askForAccess = [this] { ++accessRequests; },
            .openPrivacySettings = [this] { ++privacyOpened; },
            .holdHotKey = [this](bool held) { holds.push_back(held); },
            .chooseFolder = [this](const std::filesystem::path& current, QWidget*) {
                folderDialogStarts.push_back(current);
                return folderChoice;
            },
            .chooseApplications = [this](QWidget*) {
                ++applicationChoosers;
                return applicationChoice;
            },
        };
    }

    MemorySettingsStore settings;
    Preferences preferences{settings, "/home/user/Downloads"};
    FakePermissions permissions;
    AppStatus status{permissions, ShortcutChecker()};
    FakeLoginItem login;
    FakeShortcutAvailability availability;
    FakeIconSource iconSource;
    IconCache icons{iconSource};

    int cleared = 0;
    int welcomes = 0;
    int accessRequests = 0;
    int privacyOpened = 0;
    std::vector<bool> holds;
    std::optional<std::filesystem::path> folderChoice;
    std::vector<std::filesystem::path> folderDialogStarts;
    std::vector<IgnoredApp> applicationChoice;
    int applicationChoosers = 0;
};

} // namespace ostrel::test
