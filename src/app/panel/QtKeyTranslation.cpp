/*
 * Turns Qt key events into the key code and modifier flags that the panel's key map works with.
 * keyPress() asks virtualKeyCode() for the code and gives up if there is none, otherwise it adds
 * the flags from eventFlags(). The code comes from the native scan code where possible, and from
 * two constant tables of Qt keys where not. Nothing here keeps state between events.
 */
#include "panel/QtKeyTranslation.h"

#include "keys/EventFlags.h"
#include "keys/MacKeyCodes.h"

#include <array>
#include <utility>

namespace ostrel::QtKeyTranslation {
namespace {

// Qt keys of a US layout → virtual key codes. Shifted digits are there so that ⇧⌘1 reads as the 1 key.
constexpr std::array<std::pair<int, std::uint16_t>, 79> keys{{
    {Qt::Key_A, 0},        {Qt::Key_S, 1},          {Qt::Key_D, 2},          {Qt::Key_F, 3},
    {Qt::Key_H, 4},        {Qt::Key_G, 5},          {Qt::Key_Z, 6},          {Qt::Key_X, 7},
    {Qt::Key_C, 8},        {Qt::Key_V, 9},          {Qt::Key_B, 11},         {Qt::Key_Q, 12},
    {Qt::Key_W, 13},       {Qt::Key_E, 14},         {Qt::Key_R, 15},         {Qt::Key_Y, 16},
    {Qt::Key_T, 17},       {Qt::Key_1, 18},         {Qt::Key_2, 19},         {Qt::Key_3, 20},
    {Qt::Key_4, 21},       {Qt::Key_6, 22},         {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
    {Qt::Key_9, 25},       {Qt::Key_7, 26},         {Qt::Key_Minus, 27},     {Qt::Key_8, 28},
    {Qt::Key_0, 29},       {Qt::Key_BracketRight, 30}, {Qt::Key_O, 31},      {Qt::Key_U, 32},
    {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34},     {Qt::Key_P, 35},         {Qt::Key_Return, 36},
    {Qt::Key_L, 37},       {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39}, {Qt::Key_K, 40},
    {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Comma, 43},   {Qt::Key_Slash, 44},
    {Qt::Key_N, 45},       {Qt::Key_M, 46},         {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
    {Qt::Key_Backtab, 48}, {Qt::Key_Space, 49},     {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},  {Qt::Key_Enter, 76},     {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},
    {Qt::Key_Delete, 117}, {Qt::Key_End, 119},      {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},
    {Qt::Key_Right, 124},  {Qt::Key_Down, 125},     {Qt::Key_Up, 126},       {Qt::Key_Exclam, 18},
    {Qt::Key_At, 19},      {Qt::Key_NumberSign, 20}, {Qt::Key_Dollar, 21},   {Qt::Key_AsciiCircum, 22},
    {Qt::Key_Percent, 23}, {Qt::Key_ParenLeft, 25}, {Qt::Key_Ampersand, 26}, {Qt::Key_Asterisk, 28},
    {Qt::Key_ParenRight, 29}, {Qt::Key_Less, 43},   {Qt::Key_Greater, 47},   {Qt::Key_Question, 44},
    {Qt::Key_Colon, 41},   {Qt::Key_Underscore, 27}, {Qt::Key_Plus, 24},
}};

// The keypad's keys, which Qt reports as the keys they type with the keypad modifier.
constexpr std::array<std::pair<int, std::uint16_t>, 17> keypad{{
    {Qt::Key_0, 82}, {Qt::Key_1, 83}, {Qt::Key_2, 84}, {Qt::Key_3, 85}, {Qt::Key_4, 86}, {Qt::Key_5, 87},
    {Qt::Key_6, 88}, {Qt::Key_7, 89}, {Qt::Key_8, 91}, {Qt::Key_9, 92}, {Qt::Key_Enter, 76},
    {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Slash, 75},
    {Qt::Key_Minus, 78}, {Qt::Key_Equal, 81},
}};

// A linear search in which the first match wins, so a Qt key should appear once per table. Several
// Qt keys may share a code: Key_1 and Key_Exclam both give 18, Key_Tab and Key_Backtab both 48.
template <std::size_t N>
std::optional<std::uint16_t> lookUp(const std::array<std::pair<int, std::uint16_t>, N>& table, int qtKey) {
    for (const auto& [key, code] : table) {
        if (key == qtKey) return code;
    }
    return std::nullopt;
}

} // namespace

// Modifiers without a counterpart here, such as Qt::KeypadModifier, are dropped. The keypad
// therefore shows only in the key code, never in the flags.
std::uint64_t eventFlags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= EventFlags::shift;
    if (modifiers & Qt::ControlModifier) flags |= EventFlags::command;
    if (modifiers & Qt::AltModifier) flags |= EventFlags::option;
    if (modifiers & Qt::MetaModifier) flags |= EventFlags::control;
    return flags;
}

std::optional<std::uint16_t> virtualKeyCode(std::uint32_t nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers) {
    // Zero means that the event carries no scan code, and the upper bound keeps the cast to eight
    // bits from cutting off a larger value and naming another key. A scan code in range but
    // without a Mac code falls through to the Qt key.
    if (nativeScanCode > 0 && nativeScanCode <= 255) {
        if (const auto code = MacKeyCodes::macKeyCode(static_cast<std::uint8_t>(nativeScanCode)))
            return static_cast<std::uint16_t>(*code);
    }
    // The keypad table has to come first, since both tables hold the digits: Key_1 with the keypad
    // modifier gives 83, without it 18. Keys that only the main table has, such as Key_Left, still
    // get their code from there when the modifier is set.
    if (modifiers & Qt::KeypadModifier) {
        if (const auto code = lookUp(keypad, qtKey)) return code;
    }
    return lookUp(keys, qtKey);
}

std::optional<KeyPress> keyPress(const QKeyEvent& event) {
    const auto code = virtualKeyCode(event.nativeScanCode(), event.key(), event.modifiers());
    if (!code) return std::nullopt;
    return KeyPress{*code, eventFlags(event.modifiers())};
}

} // namespace ostrel::QtKeyTranslation
