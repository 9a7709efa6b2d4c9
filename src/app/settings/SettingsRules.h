#pragma once

#include "clip/StoreStats.h"
#include "settings/ConverterSaveLocation.h"
#include "settings/OpenMethod.h"
#include "settings/PermissionProbe.h"

#include <unicode/locid.h>

#include <optional>
#include <string>

namespace ostrel::SettingsRules {

// Which rows the settings window shows, and the texts that depend on the state.

// The "Shortcut" row with the recorder: only while the history opens by keyboard shortcut.
bool showsShortcutRow(OpenMethod method);

// The row that asks for input access: while something needs it (pasting for the user, or the
// triple-Ctrl gesture) and it is not granted.
bool showsAccessRow(bool pasteDirectly, OpenMethod method, bool accessGranted);
// What that row says: what needs input access, and what to do until it is there; absent when nothing
// needs it.
std::optional<std::string> accessText(bool pasteDirectly, OpenMethod method);

// The "Folder" row: only while converted files go into a folder.
bool showsFolderRow(ConverterSaveLocation location);

// The row about reading the clipboard, or absent when the desktop always allows it.
std::optional<std::string> clipboardAccessText(ClipboardAccess access);

// "Clear History…" can clear something: there is an entry that is not pinned.
bool canClear(const StoreStats& stats);

// The "Saved" row: "1 item · 2 kB", "1,204 items (3 pinned) · 45.2 MB"; the item count with the
// locale's grouping, the pinned count in plain digits.
std::string savedText(const StoreStats& stats, const icu::Locale& locale = icu::Locale::getDefault());

// The title of a retention choice: "1 day", "1 week", "2 weeks", and "30 days" for any other number.
std::string retentionTitle(int days);

// The position of the stored retention among Preferences::retentionChoices; absent when it is none of
// them (the picker then shows no choice).
std::optional<int> retentionIndex(int days);

// The title of the triple-Ctrl choice: "Ctrl three times".
std::string tripleCommandTitle();

} // namespace ostrel::SettingsRules
