#include "paste/Paster.h"

#include "clip/PasteboardType.h"
#include "paste/SystemSettingsLink.h"
#include "text/URL.h"
#include "text/UTF8.h"

#include <QUrl>

namespace ostrel {

namespace PT = PasteboardType;

Paster::Paster(Pasteboard& pasteboard, PasteKeystroke& keystroke, const PermissionProbe& permissions, OpenUrl openUrl)
    : pasteboard_(pasteboard), keystroke_(keystroke), permissions_(permissions), openUrl_(std::move(openUrl)) {}

std::optional<std::string> Paster::plainText(const ClipSnapshot& snapshot) {
    // Text that is not UTF-8 goes out as it is shown, each ill-formed sequence as U+FFFD.
    if (const auto bytes = snapshot.first(PT::plainText)) return toValidUTF8(*bytes);
    std::vector<std::string> urls;
    for (const Bytes& bytes : snapshot.all(PT::fileURL)) urls.push_back(toString(bytes));
    return pathLines(urls);
}

std::vector<ClipPasteboardItem> Paster::items(const ClipSnapshot& snapshot, bool plainTextOnly, bool marked) {
    std::vector<ClipPasteboardItem> items;
    const auto text = plainTextOnly ? plainText(snapshot) : std::nullopt;
    if (text) {
        items.push_back({{std::string(PT::plainText), toBytes(*text)}});
    } else {
        items = snapshot.items;
    }
    if (marked && !items.empty()) items.front().push_back({std::string(PT::ostrelRestored), toBytes("1")});
    return items;
}

void Paster::write(const ClipSnapshot& snapshot, bool plainTextOnly, bool marked) {
    pasteboard_.clearAndWrite(items(snapshot, plainTextOnly, marked));
}

void Paster::askForAccessibility(Preferences& preferences) {
    if (!preferences.promptedAccessibility()) {
        preferences.setPromptedAccessibility(true);
        // The desktop has no prompt to show; the answer is not needed here.
        (void)permissions_.accessibilityTrusted();
    }
    // With no prompt on X11, the page that says how to get the permission opens the first time too:
    // asking shows something.
    openUrl_(SystemSettingsLink::accessibility());
}

} // namespace ostrel
