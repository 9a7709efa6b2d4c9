#pragma once

#include <string>

namespace ostrel::test {

// An SVG drawing `side` pixels square, of a couple of hundred bytes, whose filter keeps a processor
// busy for minutes: work that only ending its process can stop.
inline std::string slowDrawing(int side = 4000) {
    const std::string size = std::to_string(side);
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width=")svg" + size + R"svg(" height=")svg" + size +
           R"svg("><filter id="f"><feTurbulence baseFrequency="0.01" numOctaves="99"/></filter>)svg"
           R"svg(<rect width=")svg" + size + R"svg(" height=")svg" + size + R"svg(" filter="url(#f)"/></svg>)svg";
}

} // namespace ostrel::test
