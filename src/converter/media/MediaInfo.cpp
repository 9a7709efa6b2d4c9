#include "media/MediaInfo.h"

#include "image/DecodeGeometry.h"
#include "media/DisplayMatrix.h"
#include "media/MediaSource.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <cstring>
#include <set>

namespace ostrel {

namespace {

// How many packets the search for encryption reads at most before it gives up looking.
constexpr int encryptionScanPackets = 500;

std::optional<PictureSize> displayedPicture(const AVStream& stream) {
    const AVCodecParameters& p = *stream.codecpar;
    if (p.width <= 0 || p.height <= 0 || !DecodeGeometry::withinPixelLimit(p.width, p.height)) return std::nullopt;
    return DisplayMatrix::of(stream).displayedSize(p.width, p.height);
}

// True when a stream announces that its content is encrypted.
bool announcesEncryption(const AVStream& stream) {
    if (av_stream_get_side_data(&stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr)) return true;
    return av_dict_get(stream.metadata, "enc_key_id", nullptr, 0) != nullptr;
}

// True when the file's first packets of the streams we would read are encrypted: some formats say
// so only on each packet. Throws DamagedMedia and CancellationError as MediaSource::read does.
bool hasEncryptedPackets(MediaSource& source, const std::set<int>& streams) {
    std::set<int> unseen = streams;
    const ffmpeg::Packet packet = ffmpeg::newPacket();
    try {
        for (int n = 0; n < encryptionScanPackets && !unseen.empty(); ++n) {
            if (!source.read(packet.get())) break;
            unseen.erase(packet->stream_index);
            av_packet_unref(packet.get());
        }
    } catch (const ConversionError& error) {
        if (error.caseOf() == ConversionError::Case::protectedMedia) return true;
        throw;
    }
    return false;
}

} // namespace

std::optional<MediaInfo> MediaInfo::of(const MediaSource& source) {
    const int video = source.videoStream();
    const int audio = source.audioStream();
    if (video < 0 && audio < 0) return std::nullopt;
    MediaInfo info;
    info.duration = source.duration();
    if (video >= 0) info.pictureSize = displayedPicture(*source.stream(video));
    info.hasSound = audio >= 0;
    for (int index : {video, audio}) {
        if (index >= 0 && announcesEncryption(*source.stream(index))) info.isExportable = false;
    }
    return info;
}

std::optional<MediaInfo> MediaInfo::load(const std::filesystem::path& url, std::stop_token stop) {
    try {
        const std::unique_ptr<MediaSource> source = MediaSource::open(url, stop);
        if (!source) return std::nullopt;
        std::optional<MediaInfo> info = of(*source);
        if (info && info->isExportable) {
            std::set<int> streams;
            for (int index : {source->videoStream(), source->audioStream()}) {
                if (index >= 0) streams.insert(index);
            }
            source->keepOnly({streams.begin(), streams.end()});
            info->isExportable = !hasEncryptedPackets(*source, streams);
        }
        return info;
    } catch (const DamagedMedia&) {
        return std::nullopt;
    } catch (const CancellationError&) {
        return std::nullopt;
    }
}

} // namespace ostrel
