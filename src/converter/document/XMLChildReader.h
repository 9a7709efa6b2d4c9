#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One element of XML text, from its start tag to the end of its end tag.
struct XMLChild {
    std::string_view name;
    std::string_view text;
};

// The elements within the element at a path (names from the root, each the first element of its name
// within the one before), read one at a time from XML text that arrives in pieces. A scan that builds
// no tree finds them and checks that the whole text nests: every end tag closes the element open, and
// all are closed at the end. Comments, processing instructions, CDATA sections and a document type
// declaration are passed over; attribute values may hold any character. Only the element being read
// and the unread rest of the last piece are held, so a long text is read in little memory; time grows
// linearly with the text, however its pieces are cut.
class XMLChildReader {
public:
    // The text's next piece; empty at its end. A piece stays valid until the next call.
    using Source = std::function<std::string_view()>;

    XMLChildReader(std::vector<std::string> path, Source source);

    // The next element, valid until the next call; absent after the last one, or at the first sign
    // that the text is broken.
    std::optional<XMLChild> next();

    // Whether the text was found broken: it does not nest, a tag or another construct does not end,
    // or the path is not there. Known for certain once next() has given absent.
    bool broken() const { return broken_; }

private:
    enum class Scan { tag, more, broken };
    struct Tag {
        std::string_view name;
        std::size_t begin = 0;
        std::size_t end = 0;  // past the '>'
        bool closing = false;
        bool empty = false;  // it closes itself
    };

    Scan nextTag(Tag& tag);
    // Takes pieces until the unscanned text has at least doubled, or the text ends; false at its end.
    bool take();

    std::vector<std::string> path_;
    Source source_;
    std::string buffer_;       // text from the start of the element being read, or from the scan
    std::size_t at_ = 0;       // where the scan goes on, in buffer_
    std::optional<std::size_t> childBegin_;  // in buffer_, while a child's end tag is awaited
    std::vector<std::string> open_;
    std::size_t followed_ = 0;  // how much of the path the open elements follow
    bool found_ = false;        // the element at the path's end was met
    bool inside_ = false;       // the scan is within it
    bool ended_ = false;        // the source has no more pieces
    bool broken_ = false;
};

} // namespace ostrel
