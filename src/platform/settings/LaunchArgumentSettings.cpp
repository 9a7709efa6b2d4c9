/*
 * Parses the command line once, at construction, into a map that lookups consult before the
 * underlying store. Values become text or bytes at that point, so a lookup does no conversion.
 */
#include "LaunchArgumentSettings.h"

#include <QByteArray>

#include <algorithm>

namespace ostrel {
namespace {

SettingValue argumentValue(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>')) {
        QString digits = text.mid(1, text.size() - 2);
        digits.remove(QChar(u' ')).remove(QChar(u'\t')).remove(QChar(u'\n'));
        static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
        const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) { return hex.contains(c); });
        // An odd digit count or a foreign character leaves the argument as text, brackets
        // included. "<7b 7d>" becomes the two bytes 0x7b and 0x7d, and "<>" becomes empty data.
        if (allHex && digits.size() % 2 == 0) {
            const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
            return Bytes(bytes.begin(), bytes.end());
        }
    }
    return text.toStdString();
}

} // namespace

LaunchArgumentSettings::LaunchArgumentSettings(SettingsStore& base, const QStringList& arguments)
    : base_(base), overlay_(parse(arguments)) {}

std::map<std::string, SettingValue> LaunchArgumentSettings::parse(const QStringList& arguments) {
    std::map<std::string, SettingValue> pairs;
    // Starts past the program name and stops where no following argument is left to be a value.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != u'-' || argument[1] == u'-') continue;
        pairs[argument.mid(1).toStdString()] = argumentValue(arguments[i + 1]);
        // Skips the value, so in "-a -b c" the "-b" is the value of "a" and not a key.
        ++i;
    }
    return pairs;
}

std::optional<SettingValue> LaunchArgumentSettings::value(const std::string& key) const {
    if (const auto found = overlay_.find(key); found != overlay_.end()) return found->second;
    return base_.value(key);
}

} // namespace ostrel
