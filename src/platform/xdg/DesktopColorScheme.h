#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// The desktop's light or dark preference, as the desktop portal states it (the setting
// "color-scheme" of "org.freedesktop.appearance": 1 prefers dark, 2 prefers light, 0 states none). It
// is asked once, without waiting for the answer, and followed from then on through the portal's
// SettingChanged signal; a desktop without the portal never answers. Main thread only.
class DesktopColorScheme final : public QObject {
    Q_OBJECT

public:
    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // True for dark, false for light; absent until the portal has answered with a preference.
    std::optional<bool> prefersDark() const { return prefersDark_; }

    // Told once the portal has answered with a preference, and whenever the preference changes.
    std::function<void()> onChanged = [] {};

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& scheme);

    std::optional<bool> prefersDark_;
    // A change has been told: the answer to the first question, if it comes later, is older.
    bool changeSeen_ = false;
};

} // namespace ostrel
