#pragma once

#include <array>
#include <string_view>

namespace ostrel {

// Where converted files go: beside their source files, or into the chosen folder.
enum class ConverterSaveLocation { nextToOriginal, folder };

inline constexpr std::array<ConverterSaveLocation, 2> allConverterSaveLocations{
    ConverterSaveLocation::nextToOriginal, ConverterSaveLocation::folder};

inline constexpr std::string_view rawValue(ConverterSaveLocation location) {
    return location == ConverterSaveLocation::folder ? "folder" : "nextToOriginal";
}

} // namespace ostrel
