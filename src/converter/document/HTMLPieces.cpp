#include "document/HTMLPieces.h"

#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace ostrel {

namespace {

// Elements a piece may start with: blocks of the flow the reader makes paragraphs of. Not a table:
// whether the reader puts an empty paragraph before one depends on what came before.
constexpr std::array<std::string_view, 16> pieceStarts{"p",  "h1", "h2",  "h3", "h4",      "h5",     "h6",
                                                       "div", "ul", "ol", "dl", "pre", "hr", "address",
                                                       "center", "blockquote"};
constexpr std::array<std::string_view, 1> neverFirst{"table"};
// Elements that may be open where a piece starts: containers whose content is read the same when
// they are opened again, and inline formats.
constexpr std::array<std::string_view, 31> reopenable{
    "div",  "center", "blockquote", "section", "article", "main", "header", "footer", "nav",  "aside", "form",
    "font", "span",   "b",          "i",       "u",       "em",   "strong", "small",  "big",  "s",     "strike",
    "tt",   "code",   "a",          "sub",     "sup",     "cite", "q",      "var",    "mark"};
constexpr HTMLCutRules cutRules{pieceStarts, reopenable, 16, neverFirst};

// What an element opened again in a later piece takes on: not the margin above it, nor a page break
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

HTMLPieces::HTMLPieces(Bytes html, std::size_t pieceBytes)
    : html_(std::move(html)),
      pictures_(std::make_shared<DocumentPictures>(DocumentLimits::pictureBytes)) {
    // The depth is known before the reader builds anything, which past these limits would take
    // minutes or the whole stack.
    constexpr HTMLNesting limits{DocumentLimits::htmlDepth, DocumentLimits::tableDepth};
    const HTMLNesting nesting = htmlNesting(source(), limits);
    if (nesting.elements > limits.elements || nesting.tables > limits.tables) {
        throw ConversionError::unreadableDocument();
    }
    outline_ = htmlOutline(source(), pieceBytes, cutRules);
    indexPictures();
}

std::string_view HTMLPieces::source() const {
    return {reinterpret_cast<const char*>(html_.data()), html_.size()};
}

void HTMLPieces::indexPictures() {
    const std::string_view html = source();
    std::size_t piece = 0;
    for (std::size_t at = html.find("data:"); at != std::string_view::npos; at = html.find("data:", at + 5)) {
        while (piece < outline_.cuts.size() && outline_.cuts[piece].offset <= at) ++piece;
        const std::size_t end = std::min(html.find_first_of("\"')> \t\r\n", at), html.size());
        // What precedes the content comes with every piece.
        const std::size_t shown = at < outline_.contentStart ? std::numeric_limits<std::size_t>::max() : piece;
        lastShown_[tailKey(html.substr(at, end - at))] = shown;
    }
}

bool HTMLPieces::shownFrom(const QUrl& picture, std::size_t piece) const {
    const QByteArray url = picture.toEncoded();
    const std::string_view text(url.constData(), static_cast<std::size_t>(url.size()));
    const auto found = lastShown_.find(tailKey(text));
    return found != lastShown_.end() && found->second >= piece;
}

std::string HTMLPieces::pieceSource(std::size_t index) const {
    const std::string_view html = source();
    const std::size_t from = index == 0 ? 0 : outline_.cuts[index - 1].offset;
    const std::size_t to = index < outline_.cuts.size() ? outline_.cuts[index].offset : html.size();
    if (index == 0) return std::string(html.substr(from, to - from));
    const HTMLCut& cut = outline_.cuts[index - 1];
    std::string piece;
    if (const auto bodyTag = outline_.bodyTag) {
        piece = std::string(html.substr(0, *bodyTag)) +
                continuing(html.substr(*bodyTag, outline_.contentStart - *bodyTag));
    } else {
        piece = std::string(html.substr(0, outline_.contentStart));
    }
    for (const std::string_view tag : cut.reopen) piece += continuing(tag);
    piece += html.substr(from, to - from);
    return piece;
}

std::unique_ptr<QTextDocument> HTMLPieces::next() {
    if (next_ > outline_.cuts.size()) return nullptr;
    const std::size_t index = next_++;
    // A picture no piece from this one on shows is let go of.
    if (index > 0) pictures_->release([&](const QUrl& picture) { return !shownFrom(picture, index); });
    auto piece = std::make_unique<BoundedTextDocument>(pictures_);
    piece->setHtml(QString::fromStdString(pieceSource(index)));
    lines_ += piece->blockCount();
    if (lines_ > DocumentLimits::lines) throw ConversionError::unreadableDocument();
    return piece;
}

} // namespace ostrel
