#pragma once

#include <QString>

namespace ostrel {

class Notifier;
class Preferences;

// Said when no tray shows the icon, since nothing else of the program is on screen then: where the
// clipboard history and the converter are to be found.
namespace TrayHostNotice {

QString summary();
// The open trigger as the preferences set it (none when the shortcut method has no shortcut), the
// converter's command and Open With, and a second launch for the status panel.
QString body(const Preferences& preferences);

// Logs it, and shows it as a desktop notification.
void tell(Notifier& notifier, const Preferences& preferences);

} // namespace TrayHostNotice
} // namespace ostrel
