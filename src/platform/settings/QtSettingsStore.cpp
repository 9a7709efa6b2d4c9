/*
 * Converts between the settings' value type and the QVariant that QSettings stores in an INI file.
 * Reading chooses by the type QSettings reports, while writing chooses by the type held in the
 * variant. Writes and removals end with a sync, so the status that lastWriteSucceeded() looks at
 * reflects them.
 */
#include "QtSettingsStore.h"

#include <QDir>
#include <QStringList>
#include <QVariant>

#include <variant>

namespace ostrel {
namespace {

QString keyName(const std::string& key) { return QString::fromStdString(key); }

} // namespace

QString QtSettingsStore::defaultFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value such as "conf" is ignored like an empty one, so the file's place does not
    // depend on the working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Ostrel/Ostrel.conf");
}

QtSettingsStore::QtSettingsStore(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

std::optional<SettingValue> QtSettingsStore::value(const std::string& key) const {
    const QVariant stored = settings_.value(keyName(key));
    if (!stored.isValid()) return std::nullopt;
    // Text is the usual case for a value read from the file, but one set earlier through the same
    // object may still carry its number or truth type, hence the typed cases.
    switch (stored.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        return Bytes(bytes.begin(), bytes.end());
    }
    case QMetaType::QStringList:
        // An unquoted text with commas in it comes back split at them; put it together again.
        return stored.toStringList().join(QStringLiteral(", ")).toStdString();
    case QMetaType::Bool: return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return static_cast<std::int64_t>(stored.toLongLong());
    case QMetaType::Double: return stored.toDouble();
    default:
        // Texts, and anything a hand-written @Variant(...) made that reads as text.
        if (stored.canConvert<QString>()) return stored.toString().toStdString();
        return std::nullopt;
    }
}

void QtSettingsStore::setValue(const std::string& key, const SettingValue& value) {
    const QVariant variant = std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            // The integer branch names qlonglong because std::int64_t can be plain long, which has
            // no QVariant constructor of its own.
            if constexpr (std::is_same_v<T, std::string>) return QString::fromStdString(v);
            else if constexpr (std::is_same_v<T, Bytes>)
                return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
            else if constexpr (std::is_same_v<T, std::int64_t>) return QVariant::fromValue<qlonglong>(v);
            else return QVariant(v);
        },
        value);
    settings_.setValue(keyName(key), variant);
    // Without this QSettings would write later, and a failure would not yet show in its status.
    settings_.sync();
}

void QtSettingsStore::remove(const std::string& key) {
    settings_.remove(keyName(key));
    settings_.sync();
}

} // namespace ostrel
