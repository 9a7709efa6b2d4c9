#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ostrel::PasteboardType {

// The type identifiers the history reads and stores, whatever names the platform uses for them.
inline constexpr std::string_view plainText = "public.utf8-plain-text";
inline constexpr std::string_view rtf = "public.rtf";
inline constexpr std::string_view rtfd = "com.apple.flat-rtfd";
inline constexpr std::string_view html = "public.html";
inline constexpr std::string_view png = "public.png";
inline constexpr std::string_view tiff = "public.tiff";
inline constexpr std::string_view jpeg = "public.jpeg";
inline constexpr std::string_view heic = "public.heic";
inline constexpr std::string_view pdf = "com.adobe.pdf";
inline constexpr std::string_view fileURL = "public.file-url";
inline constexpr std::string_view url = "public.url";

// Put on the first item of everything the program writes back for pasting, so that it is never
// recorded again.
inline constexpr std::string_view ostrelRestored = "org.ostrel.Ostrel.restored";

// The types read from each item, in the order they are read; everything else is ignored.
inline constexpr std::array<std::string_view, 11> kept{plainText, rtf, rtfd, html, png, tiff,
                                                      jpeg, heic, pdf, fileURL, url};

// Image types in order of preference.
inline constexpr std::array<std::string_view, 4> images{png, tiff, jpeg, heic};

// Types whose presence on any item means the copy is never recorded: concealed, transient and
// generated content, password managers' markers and the restore marker.
const std::unordered_set<std::string>& sensitive();

} // namespace ostrel::PasteboardType
