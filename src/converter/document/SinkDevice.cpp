/*
 * Gathers small writes and passes everything to the sink in order. A sink's exception becomes a -1
 * for the writer and is rethrown by flush, which must come last, or the final gathered bytes stay
 * behind.
 */
#include "document/SinkDevice.h"

namespace ostrel {

namespace {

constexpr std::size_t chunkBytes = 64 << 10;

} // namespace

SinkDevice::SinkDevice(const OutputWriter::Sink& sink) : sink_(sink) {
    gathered_.reserve(chunkBytes);
    open(QIODevice::WriteOnly);
}

qint64 SinkDevice::writeData(const char* data, qint64 size) {
    if (failure_) return -1;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
    // With 60 KiB gathered, a write of 10 KiB first sends the 60 and then starts a new chunk.
    if (gathered_.size() + bytes.size() > chunkBytes) handOn();
    if (bytes.size() >= chunkBytes) {
        handOn(bytes);
    } else {
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
    }
    return failure_ ? -1 : size;
}

void SinkDevice::handOn() {
    if (!gathered_.empty()) handOn(gathered_);
    gathered_.clear();
}

void SinkDevice::handOn(std::span<const std::uint8_t> bytes) {
    if (failure_) return;
    try {
        sink_(bytes);
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void SinkDevice::flush() {
    handOn();
    if (failure_) std::rethrow_exception(failure_);
}

} // namespace ostrel
