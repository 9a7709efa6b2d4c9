/*
 * Turns stored settings into a plain set of preview switches, and the list of files among them
 * into URLs. Reading goes through the shared setting helpers, except for the number of seconds,
 * which is parsed here. The file list stays raw text until fileURLs() is called, because the
 * folder for relative paths is known only to its caller.
 */
#include "shell/PreviewOptions.h"

#include "settings/SettingReading.h"

#include <QDir>
#include <QStringList>

#include <charconv>
#include <variant>

namespace ostrel {

namespace {

// A number of seconds as a number setting reads: a stored number as it is, a text by its leading
// decimal number; anything else 0.
double seconds(const std::optional<SettingValue>& value) {
    if (!value) return 0;
    if (const auto* real = std::get_if<double>(&*value)) return *real;
    if (const auto* whole = std::get_if<std::int64_t>(&*value)) return static_cast<double>(*whole);
    if (const auto* text = std::get_if<std::string>(&*value)) {
        const char* begin = text->data();
        const char* end = begin + text->size();
        while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
        // std::from_chars takes neither leading blanks nor a plus sign, so both are skipped by
        // hand.
        if (begin != end && *begin == '+') ++begin;
        double result = 0;
        // Parsing stops at the first character that does not fit: " +2.5s" gives 2.5. Text without
        // a number, or a number out of range, falls through to 0.
        if (std::from_chars(begin, end, result).ec == std::errc()) return result;
    }
    return 0;
}

} // namespace

PreviewOptions PreviewOptions::read(const SettingsStore& settings) {
    const auto truth = [&](const char* key) { return SettingReading::truth(settings.value(key)); };
    const auto text = [&](const char* key) { return SettingReading::text(settings.value(key)); };
    PreviewOptions options;
    options.welcome = truth("OstrelPreviewWelcome");
    options.welcomeGranted = truth("OstrelPreviewWelcomeGranted");
    options.welcomeGrantAfter = seconds(settings.value("OstrelPreviewWelcomeGrantAfter"));
    options.icon = text("OstrelPreviewIcon");
    options.welcomeWaiting = truth("OstrelPreviewWelcomeWaiting");
    options.converter = truth("OstrelPreviewConverter");
    options.files = text("OstrelPreviewFiles");
    options.choose = text("OstrelPreviewChoose");
    options.run = truth("OstrelPreviewRun");
    options.settings = truth("OstrelPreviewSettings");
    options.memory = truth("OstrelPreviewMemory");
    return options;
}

QList<QUrl> PreviewOptions::fileURLs(const QString& currentFolder) const {
    QList<QUrl> urls;
    if (!files) return urls;
    const QDir folder(currentFolder);
    for (const QString& piece : QString::fromStdString(*files).split(u',', Qt::SkipEmptyParts)) {
        // An absolute piece ignores the folder; with "/home/u", the piece "../a.png" becomes
        // "/home/a.png".
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(piece))));
    }
    return urls;
}

} // namespace ostrel
