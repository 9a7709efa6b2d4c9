/*
 * Decides from plain values which rows of the settings form appear and what their texts say. The
 * functions keep no state and touch no widgets: the caller passes in preferences and status and
 * applies the answer. An absent text means that there is nothing to say, and the caller can hide
 * the row on it.
 */
#include "settings/SettingsRules.h"

#include "keys/KeyText.h"
#include "locale/GroupedNumber.h"
#include "panel/preview/MetadataView.h"
#include "settings/Preferences.h"

#include <algorithm>

namespace ostrel::SettingsRules {

bool showsShortcutRow(OpenMethod method) { return method == OpenMethod::shortcut; }

bool showsAccessRow(bool pasteDirectly, OpenMethod method, bool accessGranted) {
    // Pasting directly with access missing gives true; the same with access granted gives false,
    // as does a plain shortcut without direct pasting.
    return (pasteDirectly || method == OpenMethod::tripleCommand) && !accessGranted;
}

std::optional<std::string> accessText(bool pasteDirectly, OpenMethod method) {
    const std::string ctrl = KeyText::modifiers(KeyModifiers::command());
    const std::string pasteKeys = KeyText::combo(KeyModifiers::command(), "V");
    const bool gesture = method == OpenMethod::tripleCommand;
    // The case where both need access comes first, because either of the single tests below would
    // also match it and name only one of the two.
    if (gesture && pasteDirectly) {
        return "Pressing " + ctrl + " three times and pasting for you need input access. Until then, open the history "
               "from the tray and paste with " + pasteKeys + " yourself.";
    }
    if (gesture) return "Pressing " + ctrl + " three times needs input access. Until then, open the history from the tray.";
    if (pasteDirectly) return "Pasting for you needs input access. Until then, paste with " + pasteKeys + " yourself.";
    return std::nullopt;
}

bool showsFolderRow(ConverterSaveLocation location) { return location == ConverterSaveLocation::folder; }

std::optional<std::string> clipboardAccessText(ClipboardAccess access) {
    switch (access) {
    case ClipboardAccess::alwaysAllow: return std::nullopt;
    case ClipboardAccess::alwaysDeny:
        return "Your desktop is blocking Ostrel from reading the clipboard. Set Ostrel to \u201CAlways Allow\u201D in "
               "the desktop's privacy settings.";
    // Both cases leave the switch for the shared text below it.
    case ClipboardAccess::byDefault:
    case ClipboardAccess::ask: break;
    }
    return "To stop your desktop asking each time, set Ostrel to \u201CAlways Allow\u201D in the desktop's privacy "
           "settings.";
}

// Five entries of which five are pinned give false, five with three pinned give true, and an empty
// history gives false.
bool canClear(const StoreStats& stats) { return stats.itemCount != stats.pinnedCount; }

std::string savedText(const StoreStats& stats, const icu::Locale& locale) {
    // Only a count of exactly one takes the singular, so zero reads as "items". The pinned part is
    // left out when nothing is pinned.
    std::string text = stats.itemCount == 1 ? std::string("1 item") : groupedNumber(stats.itemCount, locale) + " items";
    if (stats.pinnedCount >= 1) text += " (" + std::to_string(stats.pinnedCount) + " pinned)";
    return text + " \u00B7 " + MetadataView::sizeText(stats.byteSize, locale);
}

std::string retentionTitle(int days) {
    switch (days) {
    case 1: return "1 day";
    case 7: return "1 week";
    case 14: return "2 weeks";
    default: return "30 days";
    }
}

std::optional<int> retentionIndex(int days) {
    const auto& choices = Preferences::retentionChoices;
    // The position found doubles as the picker's index, which works because the picker is filled
    // in the order of the same choices.
    const auto found = std::find(choices.begin(), choices.end(), days);
    if (found == choices.end()) return std::nullopt;
    return static_cast<int>(found - choices.begin());
}

std::string tripleCommandTitle() { return KeyText::modifiers(KeyModifiers::command()) + " three times"; }

} // namespace ostrel::SettingsRules
