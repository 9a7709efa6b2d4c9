/*
 * Allocates frames and packets, turning a null result into std::bad_alloc so that callers need no
 * check, and silences the process-wide library log once.
 */
#include "media/FFmpegHandles.h"

#include <mutex>
#include <new>

namespace ostrel::ffmpeg {

Frame newFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}

Packet newPacket() {
    Packet packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    return packet;
}

void quietLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace ostrel::ffmpeg
