#pragma once

#include "clipboard/Pasteboard.h"
#include "clip/ClipSnapshot.h"
#include "paste/PasteKeystroke.h"
#include "settings/PermissionProbe.h"
#include "settings/Preferences.h"

#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Puts a stored snapshot back on the clipboard, whole or as plain text and marked as restored, sends
// the keystroke that pastes it, and asks the user for the permission that keystroke needs. Main
// thread only.
class Paster {
public:
    using OpenUrl = std::function<void(const QUrl&)>;

    // Every collaborator must outlive the paster.
    Paster(Pasteboard& pasteboard, PasteKeystroke& keystroke, const PermissionProbe& permissions, OpenUrl openUrl);

    // The pasteboard items for a snapshot: with `plainTextOnly` and plain text to be had, one item with
    // just that text; otherwise one item per snapshot item with every representation. With `marked`,
    // the first item also carries the restore marker with the content "1".
    static std::vector<ClipPasteboardItem> items(const ClipSnapshot& snapshot, bool plainTextOnly, bool marked);

    // The snapshot's text even when empty (bytes that are not UTF-8 read with U+FFFD for each ill-formed
    // sequence); else the paths of its file URLs, one a line; else absent.
    static std::optional<std::string> plainText(const ClipSnapshot& snapshot);

    // Clears the clipboard and writes the items above. A snapshot without items leaves it empty.
    void write(const ClipSnapshot& snapshot, bool plainTextOnly, bool marked);

    void sendPasteKeystroke() { keystroke_.send(); }

    // Opens the page that explains how to get the permission; the first time, also notes in the
    // preferences that the user was asked and asks the desktop, which on X11 has no prompt to show.
    void askForAccessibility(Preferences& preferences);

private:
    Pasteboard& pasteboard_;
    PasteKeystroke& keystroke_;
    const PermissionProbe& permissions_;
    OpenUrl openUrl_;
};

} // namespace ostrel
