#include "keys/MacKeyCodes.h"

#include <array>
#include <utility>

namespace ostrel::MacKeyCodes {
namespace {

// Virtual key code → Linux input code (KEY_*), in virtual key order.
constexpr std::array<std::pair<std::uint32_t, std::uint8_t>, 119> table{{
    {0, 30},    {1, 31},    {2, 32},    {3, 33},    {4, 35},    {5, 34},    {6, 44},    {7, 45},
    {8, 46},    {9, 47},    {10, 86},   {11, 48},   {12, 16},   {13, 17},   {14, 18},   {15, 19},
    {16, 21},   {17, 20},   {18, 2},    {19, 3},    {20, 4},    {21, 5},    {22, 7},    {23, 6},
    {24, 13},   {25, 10},   {26, 8},    {27, 12},   {28, 9},    {29, 11},   {30, 27},   {31, 24},
    {32, 22},   {33, 26},   {34, 23},   {35, 25},   {36, 28},   {37, 38},   {38, 36},   {39, 40},
    {40, 37},   {41, 39},   {42, 43},   {43, 51},   {44, 53},   {45, 49},   {46, 50},   {47, 52},
    {48, 15},   {49, 57},   {50, 41},   {51, 14},   {53, 1},
    {54, 97},   // right ⌘: right Ctrl
    {55, 29},   // ⌘: left Ctrl
    {56, 42},   // shift
    {57, 58},   // caps lock
    {58, 56},   // ⌥: left Alt
    {59, 125},  // ⌃: left Super
    {60, 54},   // right shift
    {61, 100},  // right ⌥: right Alt
    {62, 126},  // right ⌃: right Super
    {64, 187},  // F17
    {65, 83},   {67, 55},   {69, 78},
    {71, 69},   // keypad clear: Num Lock, the key in its place
    {72, 115},  {73, 114},  {74, 113},  {75, 98},   {76, 96},   {78, 74},
    {79, 188},  {80, 189},  {81, 117},  {82, 82},   {83, 79},   {84, 80},   {85, 81},   {86, 75},
    {87, 76},   {88, 77},   {89, 71},   {90, 190},  {91, 72},   {92, 73},
    {93, 124},  // JIS yen
    {94, 89},   // JIS underscore (ro)
    {95, 95},   // JIS keypad comma
    {96, 63},   {97, 64},   {98, 65},   {99, 61},   {100, 66},  {101, 67},
    {102, 94},  // JIS eisu: muhenkan
    {103, 87},
    {104, 92},  // JIS kana: henkan
    {105, 183}, {106, 186}, {107, 184}, {109, 68},
    {110, 127}, // contextual menu: the Menu key
    {111, 88},  {113, 185},
    {114, 110}, // help: Insert, the key in its place
    {115, 102}, {116, 104}, {117, 111}, {118, 62},  {119, 107}, {120, 60},  {121, 109}, {122, 59},
    {123, 105}, {124, 106}, {125, 108}, {126, 103},
}};

constexpr std::uint8_t evdevOffset = 8;

} // namespace

std::optional<std::uint8_t> x11Keycode(std::uint32_t macKeyCode) {
    for (const auto& [mac, evdev] : table) {
        if (mac == macKeyCode) return static_cast<std::uint8_t>(evdev + evdevOffset);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> macKeyCode(std::uint8_t x11Keycode) {
    if (x11Keycode < evdevOffset) return std::nullopt;
    for (const auto& [mac, evdev] : table) {
        if (evdev + evdevOffset == x11Keycode) return mac;
    }
    return std::nullopt;
}

} // namespace ostrel::MacKeyCodes
