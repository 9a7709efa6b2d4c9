/*
 * Builds the text that tells the user how to reach the program without an icon, and sends it to
 * both the log and the desktop. The way to open the history depends on the preferences; the rest
 * is fixed.
 */
#include "shell/TrayHostNotice.h"

#include "LogCategories.h"
#include "keys/KeyText.h"
#include "settings/Preferences.h"
#include "xdg/Notifier.h"

namespace ostrel::TrayHostNotice {

QString summary() { return QStringLiteral("Ostrel is running without a tray icon"); }

QString body(const Preferences& preferences) {
    // Stays empty when the method is not the triple press and no shortcut is active. Otherwise it
    // ends in a space, so the sentences join correctly either way.
    QString trigger;
    if (preferences.openMethod() == OpenMethod::tripleCommand) {
        trigger = QStringLiteral("Press %1 three times to open the clipboard history. ")
                      .arg(QString::fromStdString(KeyText::modifiers(KeyModifiers::command())));
    } else if (const auto shortcut = preferences.activeShortcut()) {
        trigger = QStringLiteral("Press %1 to open the clipboard history. ").arg(QString::fromStdString(shortcut->display()));
    }
    return QStringLiteral("No system tray was found for its icon. ") + trigger +
           QStringLiteral("To convert files, run \u201Costrel FILE\u201D or open them with Ostrel in the file manager; "
                          "run \u201Costrel\u201D again for its panel.");
}

void tell(Notifier& notifier, const Preferences& preferences) {
    const QString text = body(preferences);
    qCWarning(logPanel, "no system tray shows the icon: %s", qPrintable(text));
    notifier.notify(summary(), text);
}

} // namespace ostrel::TrayHostNotice
