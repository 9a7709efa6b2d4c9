// GIO's headers use names that Qt's headers make into macros; nothing of Qt is included here.
#define G_SETTINGS_ENABLE_BACKEND
#include "shortcuts/GSettingsShortcuts.h"

#include "shortcuts/Accelerators.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <memory>
#include <optional>
#include <string_view>

namespace ostrel {
namespace {

// Drops the one reference a GObjectPtr owns; a pointer that is merely borrowed must be given a
// reference of its own before it goes in.
template <typename T>
struct GObjectRelease {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease<T>>;

struct SchemaRelease {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SourceRelease {
    void operator()(GSettingsSchemaSource* source) const { g_settings_schema_source_unref(source); }
};
struct VariantRelease {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
// Frees the array and the strings in it, so it suits only lists whose strings belong to the
// caller.
struct StrvRelease {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using Variant = std::unique_ptr<GVariant, VariantRelease>;

// GSettings refuses other paths outright: they begin and end with "/" and hold no "//".
bool isSettingsPath(const std::string& path) {
    // The size test keeps out a lone "/", which would otherwise pass as both beginning and end.
    return path.size() >= 2 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string::npos;
}

// The strings of a string or a list of strings, but for those that switch a shortcut off; nothing for
// any other type.
void appendStrings(GVariant* value, std::vector<std::string>& out) {
    // Copies the text into the list, since the views passed in point into memory owned by the
    // GVariant.
    const auto append = [&](std::string_view text) {
        if (!text.empty() && text != "disabled") out.emplace_back(text);
    };
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        append(g_variant_get_string(value, nullptr));
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** strings = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i) append(strings[i]);
        // g_variant_get_strv hands over only the array; its strings still belong to the variant,
        // so g_strfreev would be wrong here.
        g_free(strings);
    }
}

using Schema = std::unique_ptr<GSettingsSchema, SchemaRelease>;

// One schema's settings at one path.
struct Settings {
    Schema schema;
    GObjectPtr<GSettings> settings;

    // The strings stored under one key; none for a key the schema lacks.
    std::vector<std::string> strings(const char* key) const {
        std::vector<std::string> out;
        // Needed before the read below, because GIO ends the program when asked for a key the
        // schema does not have.
        if (!g_settings_schema_has_key(schema.get(), key)) return out;
        // g_settings_get_value returns a reference that the caller owns, released by Variant on
        // return.
        const Variant value(g_settings_get_value(settings.get(), key));
        if (value) appendStrings(value.get(), out);
        return out;
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        const std::unique_ptr<gchar*, StrvRelease> names(g_settings_schema_list_keys(schema.get()));
        for (gchar** name = names.get(); name != nullptr && *name != nullptr; ++name) out.emplace_back(*name);
        return out;
    }
};

// Opens schemas against one schema source and one backend. It borrows both pointers, so their
// owners must outlive it. A null source makes every open() absent, while a null backend means
// GIO's default one.
class Reader {
public:
    Reader(GSettingsSchemaSource* source, GSettingsBackend* backend) : source_(source), backend_(backend) {}

    // The settings of a schema at a path (none for a schema with its own path); absent when the schema
    // is not installed, or when it is relocatable and no path is given, or the other way round.
    std::optional<Settings> open(const std::string& schemaID, const char* path) const {
        if (source_ == nullptr) return std::nullopt;
        // TRUE also searches the parents of the source, and the result is a new reference or null.
        Schema schema(g_settings_schema_source_lookup(source_, schemaID.c_str(), TRUE));
        if (!schema) return std::nullopt;
        // Both sides are true for a relocatable schema without a path, and both false for a fixed
        // schema with one. GIO treats either mismatch as a programming error, so they are turned
        // away before the settings are created.
        if ((g_settings_schema_get_path(schema.get()) == nullptr) == (path == nullptr)) return std::nullopt;
        GObjectPtr<GSettings> settings(g_settings_new_full(schema.get(), backend_, path));
        if (!settings) return std::nullopt;
        return Settings{std::move(schema), std::move(settings)};
    }

private:
    GSettingsSchemaSource* source_;
    GSettingsBackend* backend_;
};

} // namespace

// The list of custom shortcuts sits in the media-keys schema, which is also among the schemas read
// in full, so accelerators() has to step over that key. The prefix is empty because the entries
// are already whole paths.
GSettingsLayout GSettingsLayout::gnome() {
    return {
        .schemas = {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings", "org.gnome.mutter.keybindings",
                    "org.gnome.mutter.wayland.keybindings", "org.gnome.settings-daemon.plugins.media-keys"},
        .customListSchema = "org.gnome.settings-daemon.plugins.media-keys",
        .customListKey = "custom-keybindings",
        .customPathPrefix = "",
        .customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
        .customBindingKey = "binding",
    };
}

// Here the list holds bare names rather than paths, so the prefix is what makes a path of them.
// Its schema is not among those read in full.
GSettingsLayout GSettingsLayout::cinnamon() {
    return {
        .schemas = {"org.cinnamon.desktop.keybindings.wm", "org.cinnamon.desktop.keybindings.media-keys"},
        .customListSchema = "org.cinnamon.desktop.keybindings",
        .customListKey = "custom-list",
        .customPathPrefix = "/org/cinnamon/desktop/keybindings/custom-keybindings/",
        .customSchema = "org.cinnamon.desktop.keybindings.custom-keybinding",
        .customBindingKey = "binding",
    };
}

// Collects accelerator texts in two passes: first the keys of the fixed schemas, then the binding
// of each custom shortcut named in the list. Schemas that are not installed are skipped, so a
// layout may name some that a given desktop release lacks. Duplicates are kept.
std::vector<std::string> GSettingsShortcuts::accelerators() const {
    std::unique_ptr<GSettingsSchemaSource, SourceRelease> source;
    if (schemaFolder_) {
        // With no parent given, only schemas in this folder are found. A folder that cannot be
        // loaded leaves the source null, and the result is then empty.
        source.reset(g_settings_schema_source_new_from_directory(schemaFolder_->c_str(), nullptr, TRUE, nullptr));
    } else if (GSettingsSchemaSource* installed = g_settings_schema_source_get_default()) {
        // The default source belongs to GIO, so a reference is taken for SourceRelease to drop
        // later.
        source.reset(g_settings_schema_source_ref(installed));
    }
    // Stays null without a key file, in which case the user's real settings are read.
    GObjectPtr<GSettingsBackend> backend;
    if (keyFile_) backend.reset(g_keyfile_settings_backend_new(keyFile_->c_str(), "/", nullptr));
    // Declared after the source and the backend, whose pointers it holds, so it goes away before
    // them.
    const Reader reader(source.get(), backend.get());

    std::vector<std::string> out;
    for (const std::string& schemaID : layout_.schemas) {
        const auto settings = reader.open(schemaID, nullptr);
        if (!settings) continue;
        for (const std::string& key : settings->keys()) {
            // The list of the user's own shortcuts names paths, not accelerators.
            if (schemaID == layout_.customListSchema && key == layout_.customListKey) continue;
            for (auto& accelerator : settings->strings(key.c_str())) out.push_back(std::move(accelerator));
        }
    }
    if (const auto list = reader.open(layout_.customListSchema, nullptr)) {
        for (const std::string& entry : list->strings(layout_.customListKey.c_str())) {
            // With Cinnamon's prefix, "custom0" becomes
            // "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/"; the closing slash
            // is required of a settings path.
            const std::string path = layout_.customPathPrefix.empty() ? entry : layout_.customPathPrefix + entry + "/";
            // Entries come from stored settings and can hold any text, so a malformed one is
            // passed over here instead of reaching GIO.
            if (!isSettingsPath(path)) continue;
            const auto custom = reader.open(layout_.customSchema, path.c_str());
            if (!custom) continue;
            // A binding may be one string or a list of them, so a single custom shortcut can add
            // several accelerators.
            for (auto& accelerator : custom->strings(layout_.customBindingKey.c_str())) {
                out.push_back(std::move(accelerator));
            }
        }
    }
    return out;
}

std::vector<KeyChord> GSettingsShortcuts::chords() const {
    std::vector<KeyChord> chords;
    for (const std::string& accelerator : accelerators()) {
        // Texts that gtk() cannot turn into a chord, such as a modifier alone, are dropped without
        // affecting the others.
        if (const auto chord = Accelerators::gtk(accelerator)) chords.push_back(*chord);
    }
    return chords;
}

} // namespace ostrel
