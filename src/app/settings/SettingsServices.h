#pragma once

#include "keys/ShortcutAvailability.h"
#include "settings/AppStatus.h"
#include "settings/FolderRow.h"
#include "settings/IgnoredAppsList.h"
#include "settings/Preferences.h"
#include "xdg/LoginItem.h"

#include <functional>

namespace ostrel {

class IconCache;

// What the settings window reads, edits and calls. Every reference must outlive the window; the
// actions do nothing while they are empty.
struct SettingsServices {
    Preferences& preferences;
    AppStatus& status;
    LoginItem& loginItem;
    // Whether another program holds a combination the recorder is offered.
    ShortcutAvailability& shortcutAvailability;
    IconCache& icons;

    // Deletes every entry that is not pinned, then refreshes the statistics (AppDelegate::clearHistory).
    std::function<void()> clearHistory;
    // Opens the welcome window, not waiting for the permission.
    std::function<void()> showWelcome;
    // Asks for input access: the first time notes it, later opens what explains it (Paster).
    std::function<void()> askForAccess;
    // Opens what explains reading the clipboard (SystemSettingsLink::privacy).
    std::function<void()> openPrivacySettings;
    // Releases the hot key while the recorder records (true) and takes it again afterwards (false).
    std::function<void(bool held)> holdHotKey;
    FolderRow::ChooseFolder chooseFolder = presentFolderDialog;
    IgnoredAppsList::ChooseApplications chooseApplications;
};

} // namespace ostrel
