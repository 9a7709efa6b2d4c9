/*
 * Feeds input to zlib and gathers the output in one growing buffer. add() and finish() both go
 * through run(), which differs only in the flush mode; finish() ends the stream and moves the
 * buffer out.
 */
#include "combine/Deflater.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace ostrel {

struct Deflater::Stream {
    z_stream z{};
};

Deflater::Deflater() : stream_(std::make_unique<Stream>()) {
    // When this throws, the destructor does not run, so deflateEnd() never sees a stream that
    // failed to start.
    if (deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
}

Deflater::~Deflater() { deflateEnd(&stream_->z); }

void Deflater::run(std::span<const std::uint8_t> bytes, int flush) {
    constexpr std::size_t chunk = 64 * 1024;
    z_stream& z = stream_->z;
    // zlib takes no more than an unsigned int at once.
    do {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
        z.next_in = const_cast<Bytef*>(bytes.data());
        z.avail_in = static_cast<uInt>(piece);
        bytes = bytes.subspan(piece);
        // Only the last piece carries the caller's flush mode, as finishing earlier would end the
        // stream before all input is in.
        const int mode = bytes.empty() ? flush : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            const std::size_t used = out_.size();
            out_.resize(used + chunk);
            z.next_out = out_.data() + used;
            z.avail_out = static_cast<uInt>(chunk);
            status = deflate(&z, mode);
            out_.resize(used + chunk - z.avail_out);
            if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
        } while (z.avail_out == 0 || (mode == Z_FINISH && status != Z_STREAM_END));
    } while (!bytes.empty());
}

void Deflater::add(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) run(bytes, Z_NO_FLUSH);
}

Bytes Deflater::finish() {
    run({}, Z_FINISH);
    out_.shrink_to_fit();
    return std::move(out_);
}

Bytes Deflater::compress(std::span<const std::uint8_t> bytes) {
    Deflater deflater;
    deflater.add(bytes);
    return deflater.finish();
}

} // namespace ostrel
