/*
 * Checks the encoding of requests and replies between the program and its converter process. Two
 * sample lists cover the kinds of message; they are written, read back and compared, then damaged
 * by cutting or lengthening. A last test builds replies field by field through the raw writer,
 * because the encoder starts from typed values and could not express most of these faults. Damaged
 * input has to end in a `WireError`.
 */
#include "protocol/WorkerMessages.h"

#include "protocol/WireFormat.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The byte `\xe9` followed by a space is not valid UTF-8. A path may hold such bytes, and they
// must arrive unchanged.
const InputFile photo{"/p/caf\xe9 photo.jpg", InputKind::image, "public.jpeg"};
const InputFile clip{"/p/clip.mov", InputKind::video, "com.apple.quicktime-movie"};

// Conversions outside a run's usual path matter here too: each one known to `everyConversion` gets
// a request, with settings chosen for quality, scale and folder.
std::vector<WorkerRequest> everyRequest() {
    ConversionSettings settings;
    settings.quality = JPEGQuality::small;
    settings.svgScale = SVGScale::x4;
    settings.destination = OutputDestination::folder("/home/me/Converted");
    std::vector<WorkerRequest> requests{
        {1, WorkerRequest::Select{{"/p/a.png", "relative/b.heic", "/p/caf\xe9.jpg"}}},
        {2, WorkerRequest::Select{{}}},
        {3, WorkerRequest::Offers{{photo, clip}}},
        {4, WorkerRequest::Thumbnail{photo, 80}},
        {5, WorkerRequest::Cancel{}},
        {6, WorkerRequest::Run{Conversion::combinePDF(), {photo}, ConversionSettings{}}},
    };
    ConversionSettings downloads;
    downloads.destination = OutputDestination::defaultFolder("/home/me/Downloads");
    requests.push_back({7, WorkerRequest::Run{Conversion::convert(ImageFormat::png), {photo}, downloads}});
    std::uint64_t id = 100;
    for (const Conversion& conversion : everyConversion()) {
        // The number is raised before use, so these start at 101, clear of the 1 to 7 above, and a
        // failure message points to one request.
        requests.push_back({++id, WorkerRequest::Run{conversion, {photo, clip}, settings}});
    }
    return requests;
}

// Optional parts appear both ways: a picture and none, a failure with and without detail, an offer
// with and without a subtitle, a full outcome and an empty one.
std::vector<WorkerReply> everyReply() {
    InputSelection selection;
    selection.files = {photo, clip};
    selection.unsupported = {"/p/notes.xyz"};
    ConversionOutcome outcome;
    outcome.saved = {"/p/a.png", "/p/b (1).png"};
    outcome.failures = {{"c.jpg", "Ostrel couldn't read this image.", "libvips: truncated"}, {"d.jpg", "x"}};
    outcome.cancelled = true;
    // Two pixels of four bytes. All eight differ, so a swapped or lost byte shows up in the
    // comparison.
    RGBAImage picture{2, 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8}};
    return {
        {0, WorkerReply::Ready{}},
        {7, WorkerReply::Selection{selection}},
        {8, WorkerReply::Offers{{ConversionOffer(Conversion::convert(ImageFormat::png), OfferGroup::to, "PNG"),
                                 ConversionOffer(Conversion::fitUnder(SizeLimit{500'000}), OfferGroup::maxSize,
                                                 "500 KB", "Smaller pictures"),
                                 ConversionOffer(Conversion::combinePDF(), OfferGroup::combine, "One PDF"),
                                 ConversionOffer(Conversion::combinePDF(), OfferGroup::combine, "One PDF")
                                     .withoutQuality()}}},
        {9, WorkerReply::Thumbnail{picture}},
        {10, WorkerReply::Thumbnail{std::nullopt}},
        {11, WorkerReply::Progress{2.5, 7}},
        {12, WorkerReply::Outcome{outcome}},
        {13, WorkerReply::Outcome{ConversionOutcome{}}},
    };
}

TEST(WorkerMessagesTest, EveryMessageReadsBackAsItWasWritten) {
    for (const WorkerRequest& request : everyRequest()) {
        EXPECT_EQ(decodeRequest(encodeRequest(request)), request) << request.id;
    }
    for (const WorkerReply& reply : everyReply()) {
        const WorkerReply read = decodeReply(encodeReply(reply));
        EXPECT_EQ(read, reply) << reply.id;
        if (const auto* outcome = std::get_if<WorkerReply::Outcome>(&read.body)) {
            // The detail is compared by itself, so the test does not rely on the equality of
            // failures taking it into account.
            for (std::size_t i = 0; i < outcome->outcome.failures.size(); ++i) {
                EXPECT_EQ(outcome->outcome.failures[i].detail,
                          std::get<WorkerReply::Outcome>(reply.body).outcome.failures[i].detail)
                    << "the detail for the log travels too";
            }
        }
    }
}

TEST(WorkerMessagesTest, AMessageCutShortOrWithBytesLeftOverIsRefused) {
    for (const WorkerReply& reply : everyReply()) {
        const Bytes whole = encodeReply(reply);
        // Tries each shorter length, from no bytes at all to one byte missing, so a cut falls
        // inside each field as well as between fields.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            EXPECT_THROW(decodeReply(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))),
                         WireError)
                << reply.id << " cut at " << length;
        }
        Bytes longer = whole;
        // A single zero after a complete message is enough: the reader has to check that nothing
        // is left over.
        longer.push_back(0);
        EXPECT_THROW(decodeReply(longer), WireError) << reply.id;
    }
    for (const WorkerRequest& request : everyRequest()) {
        const Bytes whole = encodeRequest(request);
        EXPECT_THROW(decodeRequest(Bytes(whole.begin(), whole.end() - 1)), WireError) << request.id;
    }
}

// A reply as a broken or hostile converter process might write it: a type byte, the number, fields.
Bytes reply(std::uint8_t tag, const std::function<void(WireWriter&)>& fields) {
    WireWriter out;
    out.u8(tag);
    // The number is the same in each of these replies. It follows the type and precedes the
    // fields, so a case with a known type gets as far as its faulty field.
    out.u64(1);
    fields(out);
    return out.take();
}

TEST(WorkerMessagesTest, ValuesOutsideTheirRangeAreRefused) {
    struct Case {
        const char* what;
        Bytes message;
    };
    // Apart from its one fault, a message is kept as plausible as possible, so that the intended
    // check is the one that refuses it.
    const std::vector<Case> cases{
        {"an unknown type", reply(99, [](WireWriter&) {})},
        {"a request's type among replies", reply(1, [](WireWriter& out) { out.count(0); })},
        {"an unknown kind of file", reply(17, [](WireWriter& out) {
             out.count(1);
             out.text("/p/a.png");
             out.text("hologram");
             out.text("public.png");
             out.count(0);
         })},
        {"a list longer than the message", reply(17, [](WireWriter& out) {
             // The count itself fits 32 bits, but only a few bytes follow, far too few for that
             // many entries.
             out.count(4'000'000'000u);
             out.count(0);
         })},
        {"a string longer than the message", reply(17, [](WireWriter& out) {
             out.count(1);
             // Announces a million bytes of text and ends there.
             out.u32(1'000'000);
         })},
        {"an unknown conversion", reply(18, [](WireWriter& out) {
             out.count(1);
             out.u8(200);
         })},
        {"an unknown image format", reply(18, [](WireWriter& out) {
             out.count(1);
             out.u8(static_cast<std::uint8_t>(Conversion::Case::convert));
             out.text("bmp");
         })},
        {"an offer in no group", reply(18, [](WireWriter& out) {
             out.count(1);
             out.u8(static_cast<std::uint8_t>(Conversion::Case::combinePDF));
             // Stands where the group's number belongs, after a valid conversion.
             out.i32(42);
             out.text("One PDF");
             out.boolean(false);
         })},
        {"a truth value of 2", reply(21, [](WireWriter& out) {
             out.count(0);
             out.count(0);
             // Follows two empty lists, in the place of the outcome's cancelled flag, where just 0
             // and 1 have a meaning.
             out.u8(2);
         })},
        {"a picture larger than a thumbnail", reply(19, [](WireWriter& out) {
             out.boolean(true);
             out.i32(100'000);
             out.i32(1);
             // 100,000 by 1 pixels at four bytes each make 400,000, so the pixels agree with the
             // sides and the size alone is at fault.
             out.bytes(Bytes(400'000, 0));
         })},
        {"a picture without a side", reply(19, [](WireWriter& out) {
             out.boolean(true);
             out.i32(0);
             out.i32(5);
             // No pixels is the right amount for 0 by 5, so a check of the byte count would not
             // notice this one.
             out.bytes({});
         })},
        {"pixels that do not fill the picture", reply(19, [](WireWriter& out) {
             out.boolean(true);
             out.i32(2);
             out.i32(2);
             // 2 by 2 pixels need 16 bytes; this is one short.
             out.bytes(Bytes(15, 0));
         })},
    };
    for (const Case& c : cases) EXPECT_THROW(decodeReply(c.message), WireError) << c.what;
}

} // namespace
} // namespace ostrel
