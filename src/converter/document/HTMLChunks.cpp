#include "document/HTMLChunks.h"

#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace ostrel {

namespace {

// Elements a chunk may start with: blocks of the flow the reader makes paragraphs of. Not a table:
// whether the reader puts an empty paragraph before one depends on what came before.
constexpr std::array<std::string_view, 16> chunkStarts{"p",  "h1", "h2",  "h3", "h4",      "h5",     "h6",
                                                       "div", "ul", "ol", "dl", "pre", "hr", "address",
                                                       "center", "blockquote"};
constexpr std::array<std::string_view, 1> neverFirst{"table"};
// Elements that may be open where a chunk starts: containers whose content is read the same when
// they are opened again, and inline formats.
constexpr std::array<std::string_view, 31> reopenable{
    "div",  "center", "blockquote", "section", "article", "main", "header", "footer", "nav",  "aside", "form",
    "font", "span",   "b",          "i",       "u",       "em",   "strong", "small",  "big",  "s",     "strike",
    "tt",   "code",   "a",          "sub",     "sup",     "cite", "q",      "var",    "mark"};
constexpr HTMLCutRules cutRules{chunkStarts, reopenable, 16, neverFirst};

// What an element opened again in a later chunk takes on: not the margin above it, nor a page break
// before it, which came where it first opened. A second style attribute adds to the first and wins
// over it.
constexpr std::string_view continued = R"( style="margin-top:0;page-break-before:auto")";

// The start tag `tag` with `continued` added.
std::string continuing(std::string_view tag) {
    std::size_t end = tag.size();
    if (end > 0 && tag[end - 1] == '>') --end;
    if (end > 0 && tag[end - 1] == '/') --end;
    std::string result(tag.substr(0, end));
    result += continued;
    result += tag.substr(end);
    return result;
}

// The characters a picture's URL ends with, which tell pictures apart and read the same in the
// source and in the URL the reader asks for.
constexpr std::size_t urlTail = 48;

std::uint64_t tailKey(std::string_view url) {
    return std::hash<std::string_view>{}(url.substr(url.size() - std::min(url.size(), urlTail)));
}

} // namespace

HTMLChunks::HTMLChunks(Bytes html, std::size_t chunkBytes)
    : html_(std::move(html)),
      pictures_(std::make_shared<DocumentPictures>(DocumentLimits::pictureBytes)) {
    // The depth is known before the reader builds anything, which past its limit would take minutes
    // or the whole stack. Tables within more tables than the layout can afford are laid out as
    // blocks; the depth of the elements stays the same.
    const HTMLNesting nesting =
        htmlNesting(source(), {DocumentLimits::htmlDepth, std::numeric_limits<std::size_t>::max()});
    if (nesting.elements > DocumentLimits::htmlDepth) throw ConversionError::unreadableDocument();
    if (nesting.tables > DocumentLimits::tableDepth) {
        const std::string flattened = htmlWithTablesAsBlocksPast(source(), DocumentLimits::tableDepth);
        html_.assign(flattened.begin(), flattened.end());
    }
    outline_ = htmlOutline(source(), chunkBytes, cutRules);
    indexPictures();
}

std::string_view HTMLChunks::source() const {
    return {reinterpret_cast<const char*>(html_.data()), html_.size()};
}

void HTMLChunks::indexPictures() {
    const std::string_view html = source();
    std::size_t chunk = 0;
    for (std::size_t at = html.find("data:"); at != std::string_view::npos; at = html.find("data:", at + 5)) {
        while (chunk < outline_.cuts.size() && outline_.cuts[chunk].offset <= at) ++chunk;
        const std::size_t end = std::min(html.find_first_of("\"')> \t\r\n", at), html.size());
        // What precedes the content comes with every chunk.
        const std::size_t shown = at < outline_.contentStart ? std::numeric_limits<std::size_t>::max() : chunk;
        lastShown_[tailKey(html.substr(at, end - at))] = shown;
    }
}

bool HTMLChunks::shownFrom(const QUrl& picture, std::size_t chunk) const {
    const QByteArray url = picture.toEncoded();
    const std::string_view text(url.constData(), static_cast<std::size_t>(url.size()));
    const auto found = lastShown_.find(tailKey(text));
    return found != lastShown_.end() && found->second >= chunk;
}

std::string HTMLChunks::chunkSource(std::size_t index) const {
    const std::string_view html = source();
    const std::size_t from = index == 0 ? 0 : outline_.cuts[index - 1].offset;
    const std::size_t to = index < outline_.cuts.size() ? outline_.cuts[index].offset : html.size();
    if (index == 0) return std::string(html.substr(from, to - from));
    const HTMLCut& cut = outline_.cuts[index - 1];
    std::string chunk;
    if (const auto bodyTag = outline_.bodyTag) {
        chunk = std::string(html.substr(0, *bodyTag)) +
                continuing(html.substr(*bodyTag, outline_.contentStart - *bodyTag));
    } else {
        chunk = std::string(html.substr(0, outline_.contentStart));
    }
    for (const std::string_view tag : cut.reopen) chunk += continuing(tag);
    chunk += html.substr(from, to - from);
    return chunk;
}

std::unique_ptr<QTextDocument> HTMLChunks::next() {
    if (next_ > outline_.cuts.size()) return nullptr;
    const std::size_t index = next_++;
    // A picture no chunk from this one on shows is let go of.
    if (index > 0) pictures_->release([&](const QUrl& picture) { return !shownFrom(picture, index); });
    auto chunk = std::make_unique<BoundedTextDocument>(pictures_);
    chunk->setHtml(QString::fromStdString(chunkSource(index)));
    lines_ += chunk->blockCount();
    if (lines_ > DocumentLimits::lines) throw ConversionError::unreadableDocument();
    return chunk;
}

} // namespace ostrel
