/*
 * Loads the settings into fields through the SettingReading rules, replacing absent or unusable
 * values with defaults. After that the fields answer the getters, and the setters go through
 * assign, which updates the field, writes the store and then notifies observers. The last few
 * methods combine several fields into an answer for callers, such as the shortcut that is in
 * force.
 */
#include "settings/Preferences.h"

#include "keys/KeyText.h"
#include "settings/SettingReading.h"

#include <algorithm>

namespace ostrel {
namespace {

namespace Read = SettingReading;

// Absent data and text without a leading number read as 0 and so become 7; 3 stays 3 and 45
// becomes 30. The limit is applied in 64 bits, before the cast, so a huge stored number cannot
// wrap into a small or negative int.
int readRetentionDays(const std::optional<SettingValue>& value) {
    const std::int64_t days = Read::integer(value);
    if (days <= 0) return 7;
    return static_cast<int>(std::min<std::int64_t>(days, 30));
}

// The match is exact, so a stored "Best" reads as "good".
std::string readQuality(const std::optional<SettingValue>& value) {
    const auto text = Read::text(value);
    if (text && std::ranges::find(Preferences::converterQualities, *text) != Preferences::converterQualities.end()) {
        return *text;
    }
    return "good";
}

// Works on the integer reading, so a stored real 4.7 counts as 4, while 3 or an absent value (read
// as 0) gives 2.
int readSvgScale(const std::optional<SettingValue>& value) {
    switch (Read::integer(value)) {
    case 1: return 1;
    case 4: return 4;
    default: return 2;
    }
}

} // namespace

// Loading writes nothing back: a stored retention of 45 is held as 30, but the store keeps 45
// until the setting is assigned.
Preferences::Preferences(SettingsStore& store, std::filesystem::path downloadsFolder) : store_(store) {
    const auto stored = [&](const char* key) { return store_.value(key); };

    const auto shortcutData = Read::data(stored(Key::shortcut));
    if (shortcutData) shortcut_ = decodeShortcut(*shortcutData);
    // An absent text never equals "shortcut", so absent and unknown values both fall to
    // tripleCommand.
    openMethod_ = Read::text(stored(Key::openMethod)) == "shortcut" ? OpenMethod::shortcut : OpenMethod::tripleCommand;
    askedAccessibility_ = Read::truth(stored(Key::askedAccessibility));
    welcomed_ = Read::truth(stored(Key::welcomed));
    // Needs askedAccessibility_ from the line before last. A true legacy value wins even over a
    // stored false.
    promptedAccessibility_ = Read::truth(stored(Key::promptedAccessibility)) || askedAccessibility_;
    retentionDays_ = readRetentionDays(stored(Key::retentionDays));
    // The default here is true, so the reading must tell absent from false, which Read::truth
    // cannot do. Values that are not strict truth values, such as the integer 0, also give true.
    pasteDirectly_ = Read::strictTruth(stored(Key::pasteDirectly)).value_or(true);
    isPaused_ = Read::truth(stored(Key::isPaused));
    if (const auto data = Read::data(stored(Key::ignoredApps))) {
        // A list that cannot be decoded is treated as an empty one.
        ignoredApps_ = decodeIgnoredApps(*data).value_or(std::vector<IgnoredApp>{});
    }
    converterSaveLocation_ = Read::text(stored(Key::converterSaveLocation)) == "folder"
                                 ? ConverterSaveLocation::folder
                                 : ConverterSaveLocation::nextToOriginal;
    // An empty path names no folder at all; it reads like an absent one.
    const auto folder = Read::text(stored(Key::converterFolder));
    converterFolderChosen_ = folder && !folder->empty();
    converterFolder_ = converterFolderChosen_ ? std::filesystem::path(*folder) : std::move(downloadsFolder);
    copyConversionResult_ = Read::truth(stored(Key::copyConversionResult));
    converterQuality_ = readQuality(stored(Key::converterQuality));
    svgScale_ = readSvgScale(stored(Key::svgScale));
}

// T is deduced from both the field and the value, so callers must pass exactly the field's type.
// The write happens even when the value is unchanged: a stored retention of 45 is held as 30, and
// assigning 30 must still replace the 45.
template <typename T, typename Write>
void Preferences::assign(T& field, T value, Setting setting, Write write) {
    // Compared before the move, which overwrites the old value.
    const bool changed = !(field == value);
    field = std::move(value);
    write(field);
    // Comes last so that an observer reading the field or the store finds the new value in both.
    if (changed) observers_.notify(setting);
}

void Preferences::setOpenMethod(OpenMethod method) {
    assign(openMethod_, method, Setting::openMethod,
           [&](OpenMethod m) { store_.setValue(Key::openMethod, std::string(rawValue(m))); });
}

void Preferences::setShortcut(std::optional<Shortcut> shortcut) {
    assign(shortcut_, std::move(shortcut), Setting::shortcut, [&](const std::optional<Shortcut>& s) {
        const auto data = s ? encodeShortcut(*s) : std::nullopt;
        // A shortcut that cannot be encoded is handled like an absent one: its key is removed, so
        // no older shortcut comes back on the next load.
        if (data) store_.setValue(Key::shortcut, *data);
        else store_.remove(Key::shortcut);
    });
}

void Preferences::setWelcomed(bool welcomed) {
    assign(welcomed_, welcomed, Setting::welcomed, [&](bool b) { store_.setValue(Key::welcomed, b); });
}

void Preferences::setPromptedAccessibility(bool prompted) {
    assign(promptedAccessibility_, prompted, Setting::promptedAccessibility,
           [&](bool b) { store_.setValue(Key::promptedAccessibility, b); });
}

void Preferences::setRetentionDays(int days) {
    assign(retentionDays_, days, Setting::retentionDays,
           [&](int d) { store_.setValue(Key::retentionDays, static_cast<std::int64_t>(d)); });
}

void Preferences::setPasteDirectly(bool pasteDirectly) {
    assign(pasteDirectly_, pasteDirectly, Setting::pasteDirectly,
           [&](bool b) { store_.setValue(Key::pasteDirectly, b); });
}

void Preferences::setPaused(bool paused) {
    assign(isPaused_, paused, Setting::isPaused, [&](bool b) { store_.setValue(Key::isPaused, b); });
}

void Preferences::setIgnoredApps(std::vector<IgnoredApp> apps) {
    assign(ignoredApps_, std::move(apps), Setting::ignoredApps, [&](const std::vector<IgnoredApp>& list) {
        // The key is removed when the list cannot be encoded, so the next load gives an empty list
        // and not an outdated one.
        if (const auto data = encodeIgnoredApps(list)) store_.setValue(Key::ignoredApps, *data);
        else store_.remove(Key::ignoredApps);
    });
}

void Preferences::setConverterSaveLocation(ConverterSaveLocation location) {
    assign(converterSaveLocation_, location, Setting::converterSaveLocation, [&](ConverterSaveLocation l) {
        store_.setValue(Key::converterSaveLocation, std::string(rawValue(l)));
    });
}

void Preferences::setConverterFolder(std::filesystem::path folder) {
    assign(converterFolder_, std::move(folder), Setting::converterFolder, [&](const std::filesystem::path& f) {
        // Set inside the write step, which runs even for an equal path and before observers are
        // told. Choosing the Downloads folder explicitly therefore ends the default state, though
        // no observer is notified because the path is the same.
        converterFolderChosen_ = true;
        store_.setValue(Key::converterFolder, f.string());
    });
}

void Preferences::setCopyConversionResult(bool copy) {
    assign(copyConversionResult_, copy, Setting::copyConversionResult,
           [&](bool b) { store_.setValue(Key::copyConversionResult, b); });
}

bool Preferences::setConverterQuality(std::string_view quality) {
    // Checked before assign, so a refused text reaches neither the field nor the store.
    if (std::ranges::find(converterQualities, quality) == converterQualities.end()) return false;
    assign(converterQuality_, std::string(quality), Setting::converterQuality,
           [&](const std::string& q) { store_.setValue(Key::converterQuality, q); });
    return true;
}

bool Preferences::setSvgScale(int scale) {
    if (std::ranges::find(svgScales, scale) == svgScales.end()) return false;
    assign(svgScale_, scale, Setting::svgScale,
           [&](int s) { store_.setValue(Key::svgScale, static_cast<std::int64_t>(s)); });
    return true;
}

// With the shortcut method selected but no shortcut recorded, the tray icon is the way in that is
// named.
std::string Preferences::openHint() const {
    if (openMethod_ == OpenMethod::tripleCommand) return "pressing " + KeyText::modifiers(KeyModifiers::command()) + " three times";
    if (!shortcut_) return "clicking the tray icon";
    return "pressing " + shortcut_->display();
}

// The recorded shortcut stays in its field while the other open method is selected, so switching
// back makes it active again without a new recording.
std::optional<Shortcut> Preferences::activeShortcut() const {
    if (openMethod_ != OpenMethod::shortcut) return std::nullopt;
    return shortcut_;
}

// The chosen folder is likewise kept while files go beside their sources; only this answer hides
// it.
std::optional<std::filesystem::path> Preferences::conversionFolder() const {
    if (converterSaveLocation_ != ConverterSaveLocation::folder) return std::nullopt;
    return converterFolder_;
}

Subscription Preferences::observe(std::function<void(Setting)> observer) {
    return observers_.add([observer = std::move(observer)](const Setting& setting) { observer(setting); });
}

} // namespace ostrel
