#pragma once

#include "base/Bytes.h"
#include "image/RGBAThumbnail.h"

#include <memory>
#include <stop_token>

namespace ostrel {

// Collects frames into an animated GIF in memory that loops forever, every frame shown for the same
// delay. Each frame is reduced to its own palette of at most 256 colours, dithered, while the next
// frames are made: a few frames are reduced side by side. Use: create it for a number of frames, add
// exactly that many frames of one size, then finish. A writer dropped before it finished leaves
// nothing behind.
class GIFWriter {
public:
    // The largest side a GIF can describe.
    static constexpr int maxSide = 65535;

    // How hard the quantizer works (libimagequant's speed, 1 slowest to 10 fastest): fast enough for a
    // 1200 × 900 photo in half a second on one core, with no less fidelity than ImageMagick's own GIFs.
    static constexpr int quantizerSpeed = 8;

    // How many frames are reduced side by side at most, each on a thread of its own (and never more
    // than there are processors to run them): a frame waits in memory while it is reduced.
    static constexpr unsigned maxFramesReducedAtOnce = 4;

    // `delay` is in seconds; GIF counts in hundredths, so 0.5 s becomes 50. A stop requested through
    // `stop` cuts short the frame being reduced, which spoils the GIF. Throws encodingFailed("GIF")
    // when `frameCount` is not positive or the encoder cannot start.
    GIFWriter(int frameCount, double delay, std::stop_token stop = {});
    ~GIFWriter();
    GIFWriter(GIFWriter&&) noexcept;
    GIFWriter& operator=(GIFWriter&&) noexcept;

    // Appends the next frame. Its alpha is ignored: frames are opaque. A frame the encoder cannot
    // take (a size other than the first frame's, more frames than announced, pixels that do not
    // match the size) spoils the GIF, which `finish` then reports.
    void add(const RGBAImage& frame);

    // The finished GIF. Throws encodingFailed("GIF") when a frame was refused or cut short, or the
    // number of frames added differs from the number announced.
    Bytes finish();

    // Hundredths of a second for `delay` seconds, within what a GIF can hold.
    static int centiseconds(double delay);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ostrel
