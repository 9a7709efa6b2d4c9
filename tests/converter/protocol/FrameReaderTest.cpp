/*
 * Checks that framed messages survive being delivered in pieces of different sizes, and that a
 * frame beyond the reader's limit is refused from its length alone.
 */
#include "protocol/FrameReader.h"

#include "protocol/WireFormat.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(FrameReaderTest, FramesComeOutWholeAndInOrderHoweverTheBytesArrive) {
    // The empty body must still come out as a frame, and 70,000 bytes span many pieces of 4096.
    const std::vector<Bytes> bodies{toBytes("first"), Bytes{}, Bytes(70'000, 7), toBytes("last")};
    Bytes stream;
    for (const Bytes& body : bodies) {
        const Bytes framed = FrameReader::frame(body);
        stream.insert(stream.end(), framed.begin(), framed.end());
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE(piece);
        FrameReader reader;
        std::vector<Bytes> out;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.append(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
            while (auto frame = reader.next()) out.push_back(std::move(*frame));
        }
        EXPECT_EQ(out, bodies);
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(FrameReaderTest, AFrameLargerThanAnyMessageIsRefusedBeforeItArrives) {
    FrameReader reader(16);
    // A length of 17, lowest byte first, is one over the limit of 16; no body follows it. A body
    // of exactly 16 passes below.
    const Bytes head{17, 0, 0, 0};
    reader.append(head);
    EXPECT_THROW(reader.next(), WireError);

    FrameReader fits(16);
    fits.append(FrameReader::frame(Bytes(16, 1)));
    EXPECT_EQ(fits.next(), Bytes(16, 1));
}

} // namespace
} // namespace ostrel
