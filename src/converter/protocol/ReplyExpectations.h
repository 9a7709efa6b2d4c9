#pragma once

#include "protocol/WorkerMessages.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace ostrel {

// What the converter process may say in answer to the requests the tray sent it. The process has
// just read files from anywhere, and one that a hostile file took over may say anything, so an answer
// is believed only as far as its request could have produced it:
// - every request but a cancellation is answered once, a run after any number of progress reports;
// - a selection names only paths it was asked about, each as often as it was asked about;
// - offers are distinct conversions of the converter's fixed set;
// - a picture is no larger than asked for;
// - a run saves files only in the output folder of its files (the chosen folder, or the one that holds
//   the file), each named after the file it comes from and never one of the files themselves, no
//   more than the files produce: one for each file (in their order), one for a run that combines
//   them, and for a PDF one picture per page, beside it when it has one page and in one new folder
//   named after it otherwise; its failures name files of the run, at most one for each file and, in
//   a run that combines them, one more for the combined file.
// Main thread only.
class ReplyExpectations {
public:
    // A PDF's page takes at least this many bytes of its file (a page object, its place in the page
    // tree and in the cross-reference table): the densest PDF a generator can write, every object
    // compressed, takes 9 bytes a page. A PDF of n bytes has at most n / pdfBytesPerPage pages.
    static constexpr std::int64_t pdfBytesPerPage = 8;
    // A name too long for the file system to take its suffix is shortened; it keeps at least the
    // start of its base name, this many bytes.
    static constexpr std::size_t keptBaseBytes = 128;

    // Records what may answer `request`; a cancellation asks for nothing.
    void asked(const WorkerRequest& request);

    // The most entries each list of a reply to request `id` may hold: none when nothing waits for it.
    ReplyLimits limits(std::uint64_t id) const;

    // True when `reply` answers a request that waits for it within what the request could produce;
    // its request waits no longer once it is answered. False for a progress report of no run under
    // way, which is of no use and harms nothing. Throws WireError for any other reply.
    bool admit(const WorkerReply& reply);

    // The requests still waiting for their answer.
    std::size_t waiting() const { return waiting_.size(); }

private:
    struct Waiting {
        WorkerRequest::Body request;
        ReplyLimits limits;
    };

    std::map<std::uint64_t, Waiting> waiting_;
};

} // namespace ostrel
