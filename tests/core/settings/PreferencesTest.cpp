/*
 * Checks how Preferences turns stored values into settings and settings back into stored values,
 * with a store held in memory. Loading applies each key's reading rule, so wrong kinds and
 * unusable values fall back to a default; a setter changes the object, writes the key to the store
 * and calls observers if the value really changed. Limits such as the one on retention days apply
 * on loading, not on assignment. Tests therefore load a second Preferences from the same store
 * when they want to see what the next launch would get.
 */
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Setting = Preferences::Setting;
using Key = Preferences::Key;
// The fallback handed to each Preferences here; converterFolder() gives it when no usable path is
// stored.
const std::filesystem::path downloads = "/home/user/Downloads";

// Gives raw bytes, a different kind of stored value from a std::string. The same JSON is accepted
// as bytes and refused as text, so the choice between json(...) and std::string(...) in a case
// decides its result.
Bytes json(std::string_view text) { return toBytes(text); }

// Each call acts as a new launch over what the store holds by then. The setters write through to
// the store later on, so it has to outlive the object returned.
Preferences load(MemorySettingsStore& store) { return Preferences(store, downloads); }

// Each field rendered as a short text, so that one table can check every key's reading rule.
std::string describe(const Preferences& p, const std::string& key) {
    // The parameter is a std::string, so these comparisons go by the characters of the key and not
    // by the address of a constant.
    if (key == Key::shortcut) {
        if (!p.shortcut()) return "none";
        return std::to_string(p.shortcut()->keyCode) + "/" + std::to_string(p.shortcut()->modifiers) + "/" +
               p.shortcut()->key;
    }
    if (key == Key::openMethod) return std::string(rawValue(p.openMethod()));
    if (key == Key::askedAccessibility) return p.askedAccessibility() ? "true" : "false";
    if (key == Key::welcomed) return p.welcomed() ? "true" : "false";
    if (key == Key::promptedAccessibility) return p.promptedAccessibility() ? "true" : "false";
    if (key == Key::retentionDays) return std::to_string(p.retentionDays());
    if (key == Key::pasteDirectly) return p.pasteDirectly() ? "true" : "false";
    if (key == Key::isPaused) return p.isPaused() ? "true" : "false";
    if (key == Key::ignoredApps) {
        std::string text;
        // Each app ends with a semicolon, so one app with the ID a and the name A reads "a=A;" and
        // an empty list needs the word "empty" to stand out in the table.
        for (const auto& app : p.ignoredApps()) text += app.bundleID + "=" + app.name + ";";
        return text.empty() ? "empty" : text;
    }
    if (key == Key::converterSaveLocation) return std::string(rawValue(p.converterSaveLocation()));
    if (key == Key::converterFolder) return p.converterFolder().string();
    if (key == Key::copyConversionResult) return p.copyConversionResult() ? "true" : "false";
    if (key == Key::converterQuality) return p.converterQuality();
    if (key == Key::svgScale) return std::to_string(p.svgScale());
    // A key added to the table without a branch above fails the test here, even if its expected
    // text happened to be empty.
    ADD_FAILURE() << "unknown key " << key;
    return {};
}

// One stored value and the text describe() must give after loading it. Without a stored value the
// key is left absent, which is not the same as storing an empty text or a zero.
struct ReadCase {
    const char* key;
    std::optional<SettingValue> stored;
    const char* expected;
};

// The cases sit on the edges of each rule. A key code of 4294967295, the largest 32-bit unsigned
// number, is accepted and 4294967296 is refused; 40.0 passes as a whole number and 9.5 does not. A
// bad member discards the whole shortcut, and one incomplete app discards the whole list.
// Retention read from " 3 days" is 3, from 2.9 is 2, and from a number too long for 64 bits it is
// 30 or 7, depending on the sign.
const std::vector<ReadCase> readCases{
    // keyboardShortcut: JSON data only, every member of the right type.
    {Key::shortcut, std::nullopt, "none"},
    {Key::shortcut, json(R"({"keyCode":9,"modifiers":2304,"key":"V"})"), "9/2304/V"},
    {Key::shortcut, json(R"({"key":"K","keyCode":40.0,"modifiers":4352,"extra":[1]})"), "40/4352/K"},
    {Key::shortcut, std::string(R"({"keyCode":9,"modifiers":2304,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":9,"modifiers":2304,"key":"V")"), "none"},
    {Key::shortcut, json(R"({"keyCode":-1,"modifiers":2304,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":4294967296,"modifiers":0,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":4294967295,"modifiers":0,"key":"V"})"), "4294967295/0/V"},
    {Key::shortcut, json(R"({"keyCode":9.5,"modifiers":0,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":"9","modifiers":0,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":true,"modifiers":0,"key":"V"})"), "none"},
    {Key::shortcut, json(R"({"keyCode":9,"modifiers":0,"key":7})"), "none"},
    {Key::shortcut, json(R"({"keyCode":9,"modifiers":0})"), "none"},
    {Key::shortcut, json("[9, 256, \"V\"]"), "none"},
    {Key::shortcut, json("{\"keyCode\":9,\"modifiers\":0,\"key\":\"\xff\"}"), "none"},
    {Key::shortcut, std::int64_t{9}, "none"},
    // openMethod: exactly "shortcut".
    {Key::openMethod, std::string("shortcut"), "shortcut"},
    {Key::openMethod, std::string("Shortcut"), "tripleCommand"},
    {Key::openMethod, std::string("anything"), "tripleCommand"},
    {Key::openMethod, json("shortcut"), "tripleCommand"},
    {Key::openMethod, std::nullopt, "tripleCommand"},
    // askedAccessibility and the truth reading.
    {Key::askedAccessibility, std::nullopt, "false"},
    {Key::askedAccessibility, true, "true"},
    {Key::askedAccessibility, std::string("YES"), "true"},
    {Key::askedAccessibility, std::string("  true"), "true"},
    {Key::askedAccessibility, std::string("-007"), "true"},
    {Key::askedAccessibility, std::string("0"), "false"},
    {Key::askedAccessibility, std::string("no"), "false"},
    {Key::askedAccessibility, std::int64_t{2}, "true"},
    {Key::askedAccessibility, 0.0, "false"},
    {Key::askedAccessibility, json("true"), "false"},
    {Key::welcomed, std::nullopt, "false"},
    {Key::welcomed, std::string("false"), "false"},
    {Key::welcomed, std::string("true"), "true"},
    {Key::isPaused, std::string("true"), "true"},
    {Key::isPaused, std::nullopt, "false"},
    {Key::copyConversionResult, std::int64_t{1}, "true"},
    {Key::copyConversionResult, std::nullopt, "false"},
    {Key::promptedAccessibility, std::nullopt, "false"},
    {Key::promptedAccessibility, std::string("true"), "true"},
    // retentionDays: zero or less is 7, above 30 is 30.
    {Key::retentionDays, std::nullopt, "7"},
    {Key::retentionDays, std::int64_t{0}, "7"},
    {Key::retentionDays, std::int64_t{-3}, "7"},
    {Key::retentionDays, std::int64_t{1}, "1"},
    {Key::retentionDays, std::int64_t{30}, "30"},
    {Key::retentionDays, std::int64_t{45}, "30"},
    {Key::retentionDays, std::int64_t{9'000'000'000'000}, "30"},
    {Key::retentionDays, std::string("14"), "14"},
    {Key::retentionDays, std::string(" 3 days"), "3"},
    {Key::retentionDays, std::string("-14"), "7"},
    {Key::retentionDays, std::string("99999999999999999999999"), "30"},
    {Key::retentionDays, std::string("-99999999999999999999999"), "7"},
    {Key::retentionDays, std::string("week"), "7"},
    {Key::retentionDays, 2.9, "2"},
    {Key::retentionDays, -0.5, "7"},
    {Key::retentionDays, 1e300, "30"},
    {Key::retentionDays, true, "1"},
    {Key::retentionDays, json("14"), "7"},
    // pasteDirectly: a truth value as stored, anything else true.
    {Key::pasteDirectly, std::nullopt, "true"},
    {Key::pasteDirectly, false, "false"},
    {Key::pasteDirectly, std::string("false"), "false"},
    {Key::pasteDirectly, std::string("FALSE"), "false"},
    {Key::pasteDirectly, std::string("no"), "true"},
    {Key::pasteDirectly, std::string("0"), "true"},
    {Key::pasteDirectly, std::int64_t{0}, "true"},
    // ignoredApps: a JSON array of complete objects.
    {Key::ignoredApps, std::nullopt, "empty"},
    {Key::ignoredApps, json(R"([{"bundleID":"org.keepassxc.KeePassXC","name":"KeePassXC"},{"name":"B","bundleID":"b"}])"),
     "org.keepassxc.KeePassXC=KeePassXC;b=B;"},
    {Key::ignoredApps, json(R"([{"bundleID":"a","name":"A"},{"bundleID":"b"}])"), "empty"},
    {Key::ignoredApps, json(R"([{"bundleID":"a","name":"A"},"b"])"), "empty"},
    {Key::ignoredApps, json(R"({"bundleID":"a","name":"A"})"), "empty"},
    {Key::ignoredApps, json("[]"), "empty"},
    {Key::ignoredApps, json("not json"), "empty"},
    {Key::ignoredApps, std::string(R"([{"bundleID":"a","name":"A"}])"), "empty"},
    // converterSaveLocation: exactly "folder".
    {Key::converterSaveLocation, std::string("folder"), "folder"},
    {Key::converterSaveLocation, std::string("Folder"), "nextToOriginal"},
    {Key::converterSaveLocation, std::nullopt, "nextToOriginal"},
    // converterFolder: a text path, else the Downloads folder.
    {Key::converterFolder, std::string("/data/converted"), "/data/converted"},
    {Key::converterFolder, std::nullopt, "/home/user/Downloads"},
    {Key::converterFolder, std::string(""), "/home/user/Downloads"},
    {Key::converterFolder, std::int64_t{5}, "/home/user/Downloads"},
    // converterQuality: one of three exact texts.
    {Key::converterQuality, std::string("best"), "best"},
    {Key::converterQuality, std::string("small"), "small"},
    {Key::converterQuality, std::string("Best"), "good"},
    {Key::converterQuality, std::int64_t{1}, "good"},
    {Key::converterQuality, std::nullopt, "good"},
    // svgScale: 1 or 4, anything else 2.
    {Key::svgScale, std::int64_t{1}, "1"},
    {Key::svgScale, std::int64_t{4}, "4"},
    {Key::svgScale, std::int64_t{3}, "2"},
    {Key::svgScale, std::string("4"), "4"},
    {Key::svgScale, std::string("x4"), "2"},
    {Key::svgScale, std::nullopt, "2"},
};

TEST(PreferencesTest, ReadsEveryKeyByItsRule) {
    for (const ReadCase& c : readCases) {
        // A fresh store for each case keeps values from leaking into the next one: a stored
        // askedAccessibility, for example, also changes what promptedAccessibility reads.
        MemorySettingsStore store;
        if (c.stored) store.setValue(c.key, *c.stored);
        const Preferences prefs = load(store);
        // The subtraction gives the zero-based row in the table. It works because c is a reference
        // into the vector; with a copy the pointers would not belong to the same array.
        EXPECT_EQ(describe(prefs, c.key), c.expected) << "key " << c.key << ", case #" << (&c - readCases.data());
    }
}

TEST(PreferencesTest, DefaultsWithNothingStored) {
    MemorySettingsStore store;
    const Preferences prefs = load(store);
    EXPECT_EQ(prefs.openMethod(), OpenMethod::tripleCommand);
    EXPECT_FALSE(prefs.shortcut());
    EXPECT_FALSE(prefs.welcomed());
    EXPECT_FALSE(prefs.promptedAccessibility());
    EXPECT_EQ(prefs.retentionDays(), 7);
    EXPECT_TRUE(prefs.pasteDirectly());
    EXPECT_FALSE(prefs.isPaused());
    EXPECT_TRUE(prefs.ignoredApps().empty());
    EXPECT_EQ(prefs.converterSaveLocation(), ConverterSaveLocation::nextToOriginal);
    EXPECT_EQ(prefs.converterFolder(), downloads);
    EXPECT_TRUE(prefs.converterFolderIsDefault());
    EXPECT_FALSE(prefs.copyConversionResult());
    EXPECT_EQ(prefs.converterQuality(), "good");
    EXPECT_EQ(prefs.svgScale(), 2);
    EXPECT_EQ(prefs.openHint(), "pressing Ctrl three times");
    // No fixed folder applies while results go next to the original, even though converterFolder()
    // already names the Downloads folder.
    EXPECT_FALSE(prefs.conversionFolder());
    EXPECT_TRUE(store.writes().empty()) << "reading writes nothing";
}

TEST(PreferencesTest, LegacyAskedAccessibilityStandsInForPrompted) {
    MemorySettingsStore store({{Key::askedAccessibility, true}});
    {
        Preferences prefs = load(store);
        EXPECT_TRUE(prefs.askedAccessibility());
        EXPECT_TRUE(prefs.promptedAccessibility());
        // Assigning false works for this object and is stored, but it does not outlast the launch:
        // on loading, true under the legacy key wins over false under the new one.
        prefs.setPromptedAccessibility(false);
        EXPECT_FALSE(prefs.promptedAccessibility());
    }
    EXPECT_EQ(store.value(Key::promptedAccessibility), SettingValue(false));
    EXPECT_EQ(store.value(Key::askedAccessibility), SettingValue(true)) << "the legacy key is never written";
    EXPECT_TRUE(load(store).promptedAccessibility()) << "the next launch reads true again";
}

TEST(PreferencesTest, RetentionIsStoredAsAssignedAndLimitedWhenRead) {
    MemorySettingsStore store;
    {
        Preferences prefs = load(store);
        prefs.setRetentionDays(45);
        // The object keeps 45 as assigned, and so does the store. The limit of 30 comes in when
        // the value is loaded again, so code that needs a limited number cannot rely on the
        // setter.
        EXPECT_EQ(prefs.retentionDays(), 45);
    }
    EXPECT_EQ(store.value(Key::retentionDays), SettingValue(std::int64_t{45}));
    EXPECT_EQ(load(store).retentionDays(), 30);
    // The temporary object is gone after this statement, so the -2 must have reached the store
    // within the call. The next load then reads it as 7.
    load(store).setRetentionDays(-2);
    EXPECT_EQ(load(store).retentionDays(), 7);
}

TEST(PreferencesTest, EveryAssignmentWritesItsKeyInItsEncoding) {
    MemorySettingsStore store;
    Preferences prefs = load(store);
    prefs.setOpenMethod(OpenMethod::shortcut);
    // These two modifiers together are stored as the number 2304, as the JSON expected further
    // down shows.
    prefs.setShortcut(Shortcut{9, Shortcut::command | Shortcut::option, "V"});
    prefs.setWelcomed(true);
    prefs.setPromptedAccessibility(true);
    prefs.setRetentionDays(14);
    prefs.setPasteDirectly(false);
    prefs.setPaused(true);
    prefs.setIgnoredApps({{"org.keepassxc.KeePassXC", "KeePassXC"}});
    prefs.setConverterSaveLocation(ConverterSaveLocation::folder);
    prefs.setConverterFolder("/data/out");
    prefs.setCopyConversionResult(true);
    EXPECT_TRUE(prefs.setConverterQuality("small"));
    EXPECT_TRUE(prefs.setSvgScale(4));

    EXPECT_EQ(store.value(Key::openMethod), SettingValue(std::string("shortcut")));
    // The JSON is compared as bytes, so the order of the members and the lack of spaces count too.
    // Writing the same content in another layout would fail here although it would load equally
    // well.
    EXPECT_EQ(store.value(Key::shortcut), SettingValue(json(R"({"keyCode":9,"modifiers":2304,"key":"V"})")));
    EXPECT_EQ(store.value(Key::welcomed), SettingValue(true));
    EXPECT_EQ(store.value(Key::promptedAccessibility), SettingValue(true));
    // Numbers are expected as 64-bit integers, truth values as bool, choices and the folder as
    // text, and the shortcut and app list as JSON bytes. These are kinds the reading rules accept;
    // a shortcut stored as text, for one, would be lost at the next launch.
    EXPECT_EQ(store.value(Key::retentionDays), SettingValue(std::int64_t{14}));
    EXPECT_EQ(store.value(Key::pasteDirectly), SettingValue(false));
    EXPECT_EQ(store.value(Key::isPaused), SettingValue(true));
    EXPECT_EQ(store.value(Key::ignoredApps),
              SettingValue(json(R"([{"bundleID":"org.keepassxc.KeePassXC","name":"KeePassXC"}])")));
    EXPECT_EQ(store.value(Key::converterSaveLocation), SettingValue(std::string("folder")));
    EXPECT_EQ(store.value(Key::converterFolder), SettingValue(std::string("/data/out")));
    EXPECT_EQ(store.value(Key::copyConversionResult), SettingValue(true));
    EXPECT_EQ(store.value(Key::converterQuality), SettingValue(std::string("small")));
    EXPECT_EQ(store.value(Key::svgScale), SettingValue(std::int64_t{4}));

    // And the next launch reads back what was assigned.
    const Preferences again = load(store);
    // The keys assigned above, so askedAccessibility, which is not assigned here, is left out.
    // Both objects go through describe(), which shows a value that changes on its way through the
    // store without repeating the expected texts.
    for (const char* key : {Key::shortcut, Key::openMethod, Key::welcomed, Key::promptedAccessibility,
                            Key::retentionDays, Key::pasteDirectly, Key::isPaused, Key::ignoredApps,
                            Key::converterSaveLocation, Key::converterFolder, Key::copyConversionResult,
                            Key::converterQuality, Key::svgScale}) {
        EXPECT_EQ(describe(again, key), describe(prefs, key)) << key;
    }
    // Now that the save location is the folder, conversionFolder() gives the path that was
    // assigned.
    EXPECT_EQ(again.conversionFolder(), std::filesystem::path("/data/out"));
}

TEST(PreferencesTest, RefusesRawValuesTheConverterDoesNotKnow) {
    MemorySettingsStore store;
    Preferences prefs = load(store);
    // The setter answers false and changes neither the object nor the store. Loading is more
    // lenient: the same "Best" found in a store reads as "good", and a stored scale of 3 reads as
    // 2.
    EXPECT_FALSE(prefs.setConverterQuality("Best"));
    EXPECT_FALSE(prefs.setSvgScale(3));
    EXPECT_EQ(prefs.converterQuality(), "good");
    EXPECT_EQ(prefs.svgScale(), 2);
    EXPECT_TRUE(store.writes().empty());
}

TEST(PreferencesTest, ObserversHearOnlyRealChangesButTheKeyIsRewritten) {
    MemorySettingsStore store;
    Preferences prefs = load(store);
    std::vector<Setting> heard;
    const Subscription subscription = prefs.observe([&](Setting s) { heard.push_back(s); });

    // These four assign what the object already holds by default. Observers stay silent, yet each
    // key is written, in the order of the calls, so a default the user has chosen ends up in the
    // store as well.
    prefs.setPaused(false);
    prefs.setRetentionDays(7);
    prefs.setIgnoredApps({});
    prefs.setConverterFolder(downloads);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(store.writes(), (std::vector<std::string>{Key::isPaused, Key::retentionDays, Key::ignoredApps,
                                                        Key::converterFolder}));

    prefs.setPaused(true);
    prefs.setShortcut(Shortcut{40, Shortcut::control | Shortcut::option, "K"});
    // An equal shortcut is no change and is not announced. The next one differs from it just in
    // the case of its key text, and that does count, which makes two shortcut entries in the list
    // below.
    prefs.setShortcut(Shortcut{40, Shortcut::control | Shortcut::option, "K"});
    prefs.setShortcut(Shortcut{40, Shortcut::control | Shortcut::option, "k"});
    EXPECT_EQ(heard, (std::vector<Setting>{Setting::isPaused, Setting::shortcut, Setting::shortcut}));
}

TEST(PreferencesTest, ObserverSeesTheNewValueAndCanLeave) {
    MemorySettingsStore store;
    Preferences prefs = load(store);
    int calls = 0;
    // Declared before the lambda that captures it and not const, because the observer cancels its
    // own subscription from inside the call.
    Subscription subscription;
    subscription = prefs.observe([&](Setting s) {
        ++calls;
        EXPECT_EQ(s, Setting::openMethod);
        // By the time an observer runs, both the object and the store hold the new value, so the
        // setter has to assign and write before it notifies. An observer may then read either one.
        EXPECT_EQ(prefs.openMethod(), OpenMethod::shortcut);
        EXPECT_EQ(store.value(Key::openMethod), SettingValue(std::string("shortcut")));
        // Leaving in the middle of a notification has to work, so the code that calls the
        // observers must cope with one of them going away meanwhile.
        subscription.cancel();
    });
    prefs.setOpenMethod(OpenMethod::shortcut);
    // A real change, which would bring calls to 2 if the cancelled observer were still called.
    prefs.setOpenMethod(OpenMethod::tripleCommand);
    EXPECT_EQ(calls, 1);
}

TEST(PreferencesTest, AbsentShortcutRemovesTheKey) {
    MemorySettingsStore store;
    load(store).setShortcut(Shortcut{9, Shortcut::command, "V"});
    // Makes sure there is a key to remove; without it the checks after the next assignment would
    // pass even if nothing was ever written.
    ASSERT_TRUE(store.value(Key::shortcut));
    load(store).setShortcut(std::nullopt);
    EXPECT_FALSE(store.value(Key::shortcut));
    EXPECT_FALSE(load(store).shortcut());
}

TEST(PreferencesTest, ValuesThatCannotBeWrittenAsJsonRemoveTheirKey) {
    // The store starts with valid values so that the test can tell removing a key from merely not
    // writing it. If the old bytes stayed, the next launch would bring back an app list and a
    // shortcut that had been replaced.
    MemorySettingsStore store({{Key::ignoredApps, json(R"([{"bundleID":"a","name":"A"}])")},
                               {Key::shortcut, json(R"({"keyCode":9,"modifiers":256,"key":"V"})")}});
    Preferences prefs = load(store);
    // The byte FF never occurs in UTF-8, and the C3 in the next assignment starts a two-byte
    // character that is cut short, so neither text can be put into JSON.
    prefs.setIgnoredApps({{"bad\xff", "Bad"}});
    prefs.setShortcut(Shortcut{9, Shortcut::command, "\xc3"});
    EXPECT_FALSE(store.value(Key::ignoredApps));
    EXPECT_FALSE(store.value(Key::shortcut));
}

TEST(PreferencesTest, DisplayHintAndActiveShortcut) {
    MemorySettingsStore store;
    Preferences prefs = load(store);
    const Shortcut all{9, Shortcut::command | Shortcut::shift | Shortcut::option | Shortcut::control, "V"};
    // The order of the names is fixed and does not follow the order in which the flags are
    // combined. The command flag is shown as Ctrl and the control flag as Super, which the next
    // two lines check one at a time.
    EXPECT_EQ(all.display(), "Ctrl+Alt+Shift+Super+V");
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ((Shortcut{40, Shortcut::command | Shortcut::shift, "K"}.display()), "Ctrl+Shift+K");
    EXPECT_EQ((Shortcut{49, Shortcut::control, "Space"}.display()), "Super+Space");

    prefs.setShortcut(all);
    // A shortcut is set but the open method is still the triple press, so neither the hint nor
    // activeShortcut() takes notice of it until the method changes.
    EXPECT_EQ(prefs.openHint(), "pressing Ctrl three times");
    EXPECT_FALSE(prefs.activeShortcut());
    prefs.setOpenMethod(OpenMethod::shortcut);
    EXPECT_EQ(prefs.openHint(), "pressing Ctrl+Alt+Shift+Super+V");
    EXPECT_EQ(prefs.activeShortcut(), all);
    // With the shortcut method chosen and no shortcut set there is no key to name, so the hint
    // falls back to the tray icon.
    prefs.setShortcut(std::nullopt);
    EXPECT_EQ(prefs.openHint(), "clicking the tray icon");
    EXPECT_FALSE(prefs.activeShortcut());
}

} // namespace
} // namespace ostrel
