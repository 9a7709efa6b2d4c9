#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// A raster output format. Only JPG and PNG are offered; HEIC and TIFF are encoded wherever a format is.
enum class ImageFormat { jpeg, png, heic, tiff };

inline constexpr std::array<ImageFormat, 4> allImageFormats{ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic,
                                                            ImageFormat::tiff};

std::string_view rawValue(ImageFormat format);
std::optional<ImageFormat> imageFormatFromRawValue(std::string_view raw);

// The well-known type identifier of the format ("public.jpeg", …).
std::string_view typeIdentifier(ImageFormat format);

// The format whose type identifier equals `identifier` exactly (letter case included), else absent.
std::optional<ImageFormat> imageFormatFromTypeIdentifier(std::string_view identifier);

// The extension of written files, without its dot: "jpg", "png", "heic", "tiff".
std::string_view fileExtension(ImageFormat format);

// The button text: "JPG", "PNG", "HEIC", "TIFF".
std::string_view title(ImageFormat format);

bool keepsTransparency(ImageFormat format);
bool isLossy(ImageFormat format);

} // namespace ostrel
