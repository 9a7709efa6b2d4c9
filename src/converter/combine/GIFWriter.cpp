/*
 * Turns RGBA frames into GIF bytes, with the slow colour reduction spread over threads while
 * encoding stays on the caller's thread and in frame order. Each accepted frame goes to its own
 * task, and the task's future joins the back of a queue. The front of that queue is awaited and
 * encoded when the queue is full, and the rest when the GIF is finished. The encoder returns its
 * output through a callback that appends to the shared state. A frame that fails marks that state
 * as spoiled: later frames are then ignored and finishing throws.
 */
#include "combine/GIFWriter.h"

#include "vocabulary/ConversionError.h"

#include <cgif.h>
#include <libimagequant.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

ConversionError gifFailed() { return ConversionError::encodingFailed("GIF"); }

struct AttrFree {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFree {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFree {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Hands the quantizer one row of a frame with every pixel made opaque.
void opaqueRow(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* frame = static_cast<const RGBAImage*>(userInfo);
    // Four bytes a pixel and no padding between rows: at width 100, row 2 starts at byte 800. The
    // size check in `addFrame` keeps this inside the buffer.
    const std::uint8_t* in = frame->pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, in += 4) rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

// A frame reduced to at most 256 colours: the palette as RGB triplets and one index per pixel.
struct IndexedFrame {
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> indices;
    int colours = 0;
};

// libimagequant's progress callbacks: 0 stops the work under way.
int carryOn(float, void* stop) { return static_cast<const std::stop_token*>(stop)->stop_requested() ? 0 : 1; }

// The processors this process may run on.
unsigned availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call can fail, for instance when the kernel's mask is larger than `cpu_set_t`; one
    // processor is then assumed, so frames are reduced one at a time.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

// Fills `out` with the palette and indices of `frame`. Returns false when a library call fails,
// which includes being stopped by `carryOn`; `out` may then be half filled and must not be used.
bool quantize(liq_attr* attr, const RGBAImage& frame, const std::stop_token& stop, IndexedFrame& out) {
    std::unique_ptr<liq_image, ImageFree> image(
        liq_image_create_custom(attr, opaqueRow, const_cast<RGBAImage*>(&frame), frame.width, frame.height, 0));
    if (!image) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr, &raw) != LIQ_OK || !raw) return false;
    std::unique_ptr<liq_result, ResultFree> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    liq_result_set_progress_callback(result.get(), carryOn, const_cast<std::stop_token*>(&stop));
    out.indices.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    if (liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()) != LIQ_OK) {
        return false;
    }
    // Read after the remapping, because libimagequant may still refine the palette while it
    // remaps; an earlier copy might not match the indices.
    const liq_palette* palette = liq_get_palette(result.get());
    if (!palette || palette->count == 0 || palette->count > 256) return false;
    out.colours = static_cast<int>(palette->count);
    out.palette.resize(static_cast<std::size_t>(out.colours) * 3);
    for (int i = 0; i < out.colours; ++i) {
        out.palette[static_cast<std::size_t>(i) * 3] = palette->entries[i].r;
        out.palette[static_cast<std::size_t>(i) * 3 + 1] = palette->entries[i].g;
        out.palette[static_cast<std::size_t>(i) * 3 + 2] = palette->entries[i].b;
    }
    return true;
}

// A frame reduced on a thread of its own, by the quantizer alone on that thread: its OpenMP
// workers would spin while they wait, and frames reduced side by side keep the processors busy.
std::optional<IndexedFrame> quantizeAlone(const liq_attr* shared, const RGBAImage& frame, const std::stop_token& stop) {
#ifdef _OPENMP
    // Sets the count for the calling thread only, so it has to run here, inside the task.
    omp_set_num_threads(1);
#endif
    // Each task works on its own copy, so no two threads quantize with the same attributes object.
    std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_copy(shared));
    IndexedFrame indexed;
    if (!attr || !quantize(attr.get(), frame, stop, indexed)) return std::nullopt;
    return indexed;
}

} // namespace

// Lives on the heap at a fixed address: the encoder's context, the progress callback and the
// running tasks all point into it. Moving the writer moves only the pointer to it.
struct GIFWriter::State {
    int frameCount = 0;
    int added = 0;     // frames handed to the encoder
    int accepted = 0;  // frames taken by `add`, being reduced or handed on
    std::uint16_t delay = 0;
    // Once set it is never cleared.
    bool spoiled = false;
    int width = 0;
    int height = 0;
    Bytes bytes;
    std::stop_token stop;
    std::unique_ptr<liq_attr, AttrFree> attr;
    // Null until the first valid frame fixes the size, and null again once `finish` has closed it.
    CGIF* gif = nullptr;
    // The frames being reduced, in order; at most `parallel` at once.
    std::deque<std::future<std::optional<IndexedFrame>>> reducing;
    std::size_t parallel = 1;

    ~State() {
        // The reductions under way read the stop and the attributes: they end first.
        reducing.clear();
        if (gif) cgif_close(gif);
    }

    // Called from the C encoder, which an exception must not cross, so running out of memory is
    // returned as an error code.
    static int append(void* context, const std::uint8_t* data, const std::size_t count) {
        auto* self = static_cast<State*>(context);
        try {
            self->bytes.insert(self->bytes.end(), data, data + count);
        } catch (const std::bad_alloc&) {
            return CGIF_EALLOC;
        }
        return CGIF_OK;
    }

    bool start(int frameWidth, int frameHeight) {
        CGIF_Config config{};
        // With no global table, every frame has to bring its own palette, as `encode` does.
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_GLOBAL_TABLE;
        // The casts lose nothing: `addFrame` has already limited both sides to `maxSide`.
        config.width = static_cast<std::uint16_t>(frameWidth);
        config.height = static_cast<std::uint16_t>(frameHeight);
        config.numLoops = CGIF_INFINITE_LOOP;
        config.pWriteFn = &State::append;
        config.pContext = this;
        gif = cgif_newgif(&config);
        if (!gif) return false;
        width = frameWidth;
        height = frameHeight;
        return true;
    }

    bool addFrame(const RGBAImage& frame) {
        if (accepted >= frameCount) return false;
        if (frame.width < 1 || frame.height < 1 || frame.width > maxSide || frame.height > maxSide) return false;
        // A 1200 × 900 frame must hold exactly 4,320,000 bytes.
        if (frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4) {
            return false;
        }
        if (!gif && !start(frame.width, frame.height)) return false;
        if (frame.width != width || frame.height != height) return false;
        // Limits the frames held in memory: with `parallel` at 4, a fifth frame waits here until
        // the oldest has been reduced and encoded.
        while (reducing.size() >= parallel) {
            if (!encodeOldest()) return false;
        }
        // `frame` is copied into the task, so the caller may drop its own at once. The attributes
        // and the stop are only referred to and must outlive the task.
        reducing.push_back(std::async(std::launch::async, quantizeAlone, attr.get(), frame, std::cref(stop)));
        ++accepted;
        return true;
    }

    // Waits for the oldest frame being reduced and hands it to the encoder.
    bool encodeOldest() {
        // Blocks until the task ends, and rethrows here what it threw, such as `bad_alloc`. Taking
        // the front even if later frames are ready first keeps the GIF in order.
        std::optional<IndexedFrame> indexed = reducing.front().get();
        reducing.pop_front();
        return indexed && encode(*indexed);
    }

    bool encodeAll() {
        while (!reducing.empty()) {
            if (!encodeOldest()) return false;
        }
        return true;
    }

    bool encode(IndexedFrame& indexed) {
        CGIF_FrameConfig config{};
        config.pLocalPalette = indexed.palette.data();
        // Fits: `quantize` lets through only 1 to 256 colours.
        config.numLocalPaletteEntries = static_cast<std::uint16_t>(indexed.colours);
        config.pImageData = indexed.indices.data();
        config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
        config.delay = delay;
        if (cgif_addframe(gif, &config) != CGIF_OK) return false;
        ++added;
        return true;
    }
};

GIFWriter::GIFWriter(int frameCount, double delay, std::stop_token stop) : state_(std::make_unique<State>()) {
    if (frameCount <= 0) throw gifFailed();
    state_->frameCount = frameCount;
    state_->parallel = std::min(availableProcessors(), maxFramesReducedAtOnce);
    state_->delay = static_cast<std::uint16_t>(centiseconds(delay));
    state_->stop = std::move(stop);
    state_->attr.reset(liq_attr_create());
    if (!state_->attr || liq_set_max_colors(state_->attr.get(), 256) != LIQ_OK ||
        liq_set_speed(state_->attr.get(), quantizerSpeed) != LIQ_OK) {
        throw gifFailed();
    }
    // The attributes stay where the state is, so the stop they watch moves with the writer.
    liq_attr_set_progress_callback(state_->attr.get(), carryOn, &state_->stop);
}

// Defaulted here rather than in the header because destroying the `unique_ptr` needs the complete
// `State`.
GIFWriter::~GIFWriter() = default;
GIFWriter::GIFWriter(GIFWriter&&) noexcept = default;
GIFWriter& GIFWriter::operator=(GIFWriter&&) noexcept = default;

void GIFWriter::add(const RGBAImage& frame) {
    if (!state_ || state_->spoiled) return;
    try {
        if (!state_->addFrame(frame)) state_->spoiled = true;
    } catch (const std::bad_alloc&) {
        state_->spoiled = true;
    } catch (const std::system_error&) {  // no thread to reduce it on
        state_->spoiled = true;
    }
}

Bytes GIFWriter::finish() {
    // Also reached when no valid frame was added, and on a second call, since the first one leaves
    // `gif` null.
    if (!state_ || !state_->gif) throw gifFailed();
    try {
        if (!state_->spoiled && !state_->encodeAll()) state_->spoiled = true;
    } catch (const std::bad_alloc&) {
        state_->spoiled = true;
    }
    // Cleared before closing so that the destructor doesn't close it again. A spoiled GIF is
    // closed too, which frees the encoder.
    CGIF* gif = std::exchange(state_->gif, nullptr);
    const int closed = cgif_close(gif);
    // Checked after closing, which can itself fail or append more bytes. With 3 frames announced
    // and 2 encoded, this throws.
    if (closed != CGIF_OK || state_->spoiled || state_->added != state_->frameCount) throw gifFailed();
    return std::move(state_->bytes);
}

int GIFWriter::centiseconds(double delay) {
    if (!std::isfinite(delay) || delay <= 0) return 0;
    // Limited before the cast, so a huge delay can't overflow: 0.125 s gives 13, 0.004 s gives 0
    // and 1000 s gives 65535.
    return static_cast<int>(std::min(std::round(delay * 100.0), 65535.0));
}

} // namespace ostrel
