#pragma once

#include "base/Observers.h"
#include "settings/ConverterSaveLocation.h"
#include "settings/IgnoredApp.h"
#include "settings/OpenMethod.h"
#include "settings/SettingsStore.h"
#include "settings/Shortcut.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The application's settings. Every setting is read from the store once, when the object is made;
// from then on the object holds the values, every assignment writes its key back at once, and
// observers are told only when a value really changed. Main thread only.
class Preferences {
public:
    // The settings that can be assigned and observed.
    enum class Setting {
        openMethod,
        shortcut,
        welcomed,
        promptedAccessibility,
        retentionDays,
        pasteDirectly,
        isPaused,
        ignoredApps,
        converterSaveLocation,
        converterFolder,
        copyConversionResult,
        converterQuality,
        svgScale,
    };

    // The store's keys.
    struct Key {
        static constexpr const char* shortcut = "keyboardShortcut";
        static constexpr const char* openMethod = "openMethod";
        static constexpr const char* askedAccessibility = "askedAccessibility";
        static constexpr const char* welcomed = "welcomed";
        static constexpr const char* promptedAccessibility = "promptedAccessibility";
        static constexpr const char* retentionDays = "retentionDays";
        static constexpr const char* pasteDirectly = "pasteDirectly";
        static constexpr const char* isPaused = "isPaused";
        static constexpr const char* ignoredApps = "ignoredApps";
        static constexpr const char* converterSaveLocation = "converterSaveLocation";
        static constexpr const char* converterFolder = "converterFolder";
        static constexpr const char* copyConversionResult = "copyConversionResult";
        static constexpr const char* converterQuality = "converterQuality";
        static constexpr const char* svgScale = "svgScale";
    };

    // The retention choices the settings offer, in days.
    static constexpr std::array<int, 4> retentionChoices{1, 7, 14, 30};
    // The raw values of the converter's JPEG quality and SVG scale, in their order.
    static constexpr std::array<std::string_view, 3> converterQualities{"best", "good", "small"};
    static constexpr std::array<int, 3> svgScales{1, 2, 4};

    // Reads every setting from `store`, which must outlive the object. `downloadsFolder` is the
    // converter's folder when none is stored.
    Preferences(SettingsStore& store, std::filesystem::path downloadsFolder);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    OpenMethod openMethod() const { return openMethod_; }
    void setOpenMethod(OpenMethod method);

    const std::optional<Shortcut>& shortcut() const { return shortcut_; }
    // An absent shortcut removes the stored one.
    void setShortcut(std::optional<Shortcut> shortcut);

    // The legacy "askedAccessibility" setting as read at creation; never written.
    bool askedAccessibility() const { return askedAccessibility_; }

    bool welcomed() const { return welcomed_; }
    void setWelcomed(bool welcomed);

    bool promptedAccessibility() const { return promptedAccessibility_; }
    void setPromptedAccessibility(bool prompted);

    // Read as 7 when stored as zero or less (or absent) and as 30 when above 30; assigned and stored
    // without a limit.
    int retentionDays() const { return retentionDays_; }
    void setRetentionDays(int days);

    bool pasteDirectly() const { return pasteDirectly_; }
    void setPasteDirectly(bool pasteDirectly);

    bool isPaused() const { return isPaused_; }
    void setPaused(bool paused);

    const std::vector<IgnoredApp>& ignoredApps() const { return ignoredApps_; }
    void setIgnoredApps(std::vector<IgnoredApp> apps);

    ConverterSaveLocation converterSaveLocation() const { return converterSaveLocation_; }
    void setConverterSaveLocation(ConverterSaveLocation location);

    const std::filesystem::path& converterFolder() const { return converterFolder_; }
    void setConverterFolder(std::filesystem::path folder);
    // True while the converter's folder is the Downloads folder given at creation because the user
    // has chosen none.
    bool converterFolderIsDefault() const { return !converterFolderChosen_; }

    bool copyConversionResult() const { return copyConversionResult_; }
    void setCopyConversionResult(bool copy);

    // "best", "good" or "small".
    const std::string& converterQuality() const { return converterQuality_; }
    // Refuses (false, nothing changes) any text but the three raw values.
    bool setConverterQuality(std::string_view quality);

    // 1, 2 or 4.
    int svgScale() const { return svgScale_; }
    // Refuses (false, nothing changes) any number but the three raw values.
    bool setSvgScale(int scale);

    // How to open the history, for the sentence of the empty history panel.
    std::string openHint() const;
    // The shortcut when the open method is the shortcut, else absent.
    std::optional<Shortcut> activeShortcut() const;
    // The folder converted files go into, or absent when they go beside their source files.
    std::optional<std::filesystem::path> conversionFolder() const;

    // Tells `observer` about every later change of a setting, with the setting that changed, right
    // after the new value has been stored.
    [[nodiscard]] Subscription observe(std::function<void(Setting)> observer);

private:
    template <typename T, typename Write>
    void assign(T& field, T value, Setting setting, Write write);

    SettingsStore& store_;
    OpenMethod openMethod_;
    std::optional<Shortcut> shortcut_;
    bool askedAccessibility_;
    bool welcomed_;
    bool promptedAccessibility_;
    int retentionDays_;
    bool pasteDirectly_;
    bool isPaused_;
    std::vector<IgnoredApp> ignoredApps_;
    ConverterSaveLocation converterSaveLocation_;
    std::filesystem::path converterFolder_;
    bool converterFolderChosen_ = false;
    bool copyConversionResult_;
    std::string converterQuality_;
    int svgScale_;
    Observers<Setting> observers_;
};

} // namespace ostrel
