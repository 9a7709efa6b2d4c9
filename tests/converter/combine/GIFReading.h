#pragma once

#include "base/Bytes.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// An animated GIF as giflib reads it back.
struct ReadGIF {
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        int delay = -1;  // hundredths of a second from the frame's graphic control block, -1 without one
        std::vector<std::array<std::uint8_t, 3>> pixels;  // the colours of its pixels, row by row

        std::array<std::uint8_t, 3> at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        }
    };
    int width = 0;   // the logical screen
    int height = 0;
    std::optional<int> loopCount;  // from the NETSCAPE2.0 application extension
    std::vector<Frame> frames;
};

// The GIF read with giflib, or absent with `error` set when giflib refuses it.
std::optional<ReadGIF> readGIF(const Bytes& gif, std::string* error = nullptr);

} // namespace ostrel::test
