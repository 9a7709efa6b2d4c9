#pragma once

// Key places of a US keyboard for the keys the shortcut tests name, as the X server would give them.

#include "shortcuts/DesktopShortcuts.h"

#include <X11/keysym.h>

#include <map>

namespace ostrel::test {

inline DesktopShortcuts::KeyPlace usKeyboard() {
    static const std::map<std::uint32_t, std::uint32_t> places{
        {XK_a, 0},      {XK_e, 14},    {XK_k, 40},     {XK_l, 37},    {XK_t, 17},    {XK_p, 35},
        {XK_1, 18},     {XK_space, 49}, {XK_Tab, 48},  {XK_Escape, 53}, {XK_Delete, 117}, {XK_F4, 118},
        {XK_Left, 123}, {XK_Right, 124}, {XK_Down, 125}, {XK_Up, 126},
    };
    return [](std::uint32_t keysym) -> std::optional<std::uint32_t> {
        // Upper-case letters sit on the keys of the lower-case ones.
        if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
        const auto found = places.find(keysym);
        if (found == places.end()) return std::nullopt;
        return found->second;
    };
}

} // namespace ostrel::test
