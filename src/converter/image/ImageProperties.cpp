/*
 * Turns the metadata of an open libvips image into a typed map and answers lookups on it. A walk
 * over the image's fields hands each one to a callback, which picks the variant alternative from
 * the field's GType. The typed getters share one lookup and give a value only when the stored
 * alternative matches exactly, so the type chosen while copying decides which getter can see an
 * entry.
 */
#include "image/ImageProperties.h"

#include <vips/vips.h>

namespace ostrel {

namespace {

// Copies one libvips field into `properties` when its type is one a dictionary can hold.
void* copyField(VipsImage*, const char* name, GValue* value, void* target) {
    auto& properties = *static_cast<ImageProperties*>(target);
    const std::string_view key(name);
    if (key == ImageProperties::colorProfile) return nullptr;
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_INT) {
        properties.set(key, g_value_get_int(value));
    } else if (type == G_TYPE_DOUBLE) {
        properties.set(key, g_value_get_double(value));
    } else if (type == G_TYPE_BOOLEAN) {
        // gboolean is an int, so without the comparison the entry would be stored as one and
        // `boolean` would not find it.
        properties.set(key, g_value_get_boolean(value) != FALSE);
    } else if (type == G_TYPE_STRING || type == VIPS_TYPE_REF_STRING) {
        const char* text = type == G_TYPE_STRING ? g_value_get_string(value) : vips_value_get_ref_string(value, nullptr);
        properties.set(key, std::string(text ? text : ""));
    } else if (type == VIPS_TYPE_BLOB) {
        std::size_t length = 0;
        const auto* data = static_cast<const std::uint8_t*>(vips_value_get_blob(value, &length));
        properties.set(key, Bytes(data, data + length));
    } else if (G_TYPE_IS_ENUM(type)) {
        // Enum values, such as the band format, are kept as int and read with `integer`; a field
        // of a type not handled here is skipped.
        properties.set(key, g_value_get_enum(value));
    }
    // A non-null result would end vips_image_map's walk before the remaining fields.
    return nullptr;
}

} // namespace

ImageProperties ImageProperties::of(VipsImage* image) {
    ImageProperties properties;
    if (!image) return properties;
    vips_image_map(image, copyField, &properties);
    // Set after the walk, so it replaces a metadata item of the same name.
    properties.set(hasAlpha, vips_image_hasalpha(image) != FALSE);
    return properties;
}

const ImageProperties::Value* ImageProperties::find(std::string_view key) const {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

void ImageProperties::erase(std::string_view key) {
    auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

std::optional<int> ImageProperties::integer(std::string_view key) const {
    const Value* value = find(key);
    if (const int* number = value ? std::get_if<int>(value) : nullptr) return *number;
    return std::nullopt;
}

// Numbers are not converted: an entry set as int 72 is absent here, while `integer` returns 72.
std::optional<double> ImageProperties::real(std::string_view key) const {
    const Value* value = find(key);
    if (const double* number = value ? std::get_if<double>(value) : nullptr) return *number;
    return std::nullopt;
}

std::optional<bool> ImageProperties::boolean(std::string_view key) const {
    const Value* value = find(key);
    if (const bool* flag = value ? std::get_if<bool>(value) : nullptr) return *flag;
    return std::nullopt;
}

std::optional<std::string> ImageProperties::text(std::string_view key) const {
    const Value* value = find(key);
    if (const std::string* string = value ? std::get_if<std::string>(value) : nullptr) return *string;
    return std::nullopt;
}

} // namespace ostrel
