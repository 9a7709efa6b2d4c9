/*
 * Inspects JPEG data for its size and components, then moves the data into the result; the
 * inspection views the string, so it comes first.
 */
#include "document/PassedPicture.h"

#include "combine/JPEGStream.h"

#include <cstdint>

namespace ostrel {

std::optional<PassedPicture> PassedPicture::of(std::string jpeg) {
    const auto stream =
        JPEGStream::inspect({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
    if (!stream) return std::nullopt;
    return PassedPicture{std::move(jpeg), stream->width, stream->height, stream->components};
}

} // namespace ostrel
