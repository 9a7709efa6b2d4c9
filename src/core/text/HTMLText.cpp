#include "text/HTMLText.h"

#include "text/AsciiCase.h"
#include "text/UTF8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace ostrel {

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 16> voidElements{"area", "base", "br",    "col",    "embed",  "hr",
                                                        "img",  "input", "link", "meta",   "param",  "source",
                                                        "track", "wbr",  "basefont", "frame"};
// Elements whose content is not text to show (raw text: its end is searched for, not parsed).
constexpr std::array<std::string_view, 4> hiddenElements{"script", "style", "title", "template"};
constexpr std::array<std::string_view, 28> blockElements{
    "address", "article", "aside", "blockquote", "body", "dd", "div",    "dl",      "dt",      "fieldset",
    "figure",  "footer",  "form",  "h1",         "h2",   "h3", "h4",     "h5",      "h6",      "header",
    "hr",      "li",      "main",  "nav",        "ol",   "p",  "section", "table"};
constexpr std::array<std::string_view, 4> moreBlockElements{"tr", "ul", "pre", "br"};

// One tag as the scanner saw it.
struct Tag {
    std::string name; // lower case; empty for comments, declarations and stray '<'
    bool closing = false;
    bool selfClosing = false;
    std::size_t end = 0; // index just past the tag
};

// Reads the tag that starts at html[at] == '<'.
Tag readTag(std::string_view html, std::size_t at) {
    Tag tag;
    if (html.substr(at, 4) == "<!--") {
        const auto close = html.find("-->", at + 4);
        tag.end = close == std::string_view::npos ? html.size() : close + 3;
        return tag;
    }
    std::size_t i = at + 1;
    if (i < html.size() && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < html.size() && isNameChar(html[i])) ++i;
    tag.name = asciiLowercase(html.substr(nameStart, i - nameStart));
    // Up to the '>' outside quoted attribute values.
    char quote = 0;
    for (; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tag.selfClosing = i > at + 1 && html[i - 1] == '/';
            tag.end = i + 1;
            return tag;
        }
    }
    tag.end = html.size();
    return tag;
}

// The index just past the end tag of a raw-text element whose content starts at `from`.
std::size_t skipRawText(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
        if (asciiLowercase(html.substr(i + 2, name.size())) == name) {
            const auto close = html.find('>', i);
            return close == std::string_view::npos ? html.size() : close + 1;
        }
    }
    return html.size();
}

// Decodes the character reference at html[at] == '&'; returns the index past it, or `at` when it is
// not one that is decoded.
std::size_t decodeReference(std::string_view html, std::size_t at, std::string& out) {
    // References are short: looking no further keeps a text full of '&' linear.
    const auto found = html.substr(at, 12).find(';');
    if (found == std::string_view::npos) return at;
    const std::size_t semicolon = at + found;
    const std::string_view body = html.substr(at + 1, semicolon - at - 1);
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return at;
        std::uint32_t value = 0;
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return at;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            if (value > 0x10FFFF) value = 0xFFFD;
        }
        appendUTF8(out, value == 0 ? char32_t{0xFFFD} : static_cast<char32_t>(value));
        return semicolon + 1;
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> named{
        {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
    for (const auto& [name, text] : named) {
        if (body == name) {
            out += text;
            return semicolon + 1;
        }
    }
    return at;
}

// The elements open at a point of a pass over the tags, with the implied ends of HTML that a
// rich-text reader applies. Every element is pushed once and popped at most once.
class OpenElements {
public:
    std::size_t depth() const { return stack_.size(); }

    std::size_t tables() const {
        const auto found = counts_.find("table");
        return found == counts_.end() ? 0 : found->second;
    }

    // Counts, from now on, the open elements that are not among `reopenable` (nor html, head or body).
    void countElementsOutside(std::span<const std::string_view> reopenable) { reopenable_ = reopenable; }

    // The open elements that are not among those given to countElementsOutside.
    std::size_t elementsOutside() const { return outside_; }

    // The start tags of the open elements but html, head and body, outermost first.
    std::vector<std::string_view> openTags() const {
        std::vector<std::string_view> tags;
        for (std::size_t i = 0; i < stack_.size(); ++i) {
            if (!isDocumentElement(stack_[i])) tags.push_back(tags_[i]);
        }
        return tags;
    }

    // Records, from now on, each element popped: its name and whether it was opened marked.
    void recordPops(std::vector<std::pair<std::string, bool>>* popped) { popped_ = popped; }

    // True when the innermost open table was opened marked.
    bool innermostTableMarked() const { return !tableMarks_.empty() && tableMarks_.back(); }

    void open(std::string name, std::string_view tag = {}, bool marked = false) {
        endImplied(name);
        ++counts_[name];
        if (isOutside(name)) ++outside_;
        if (name == "table") tableMarks_.push_back(marked);
        stack_.push_back(std::move(name));
        tags_.push_back(tag);
        marks_.push_back(marked);
    }

    // Ends what an element `name` opened now would end.
    void endImplied(const std::string& name) {
        const std::string_view innermost = stack_.empty() ? std::string_view() : std::string_view(stack_.back());
        if (name == "li") {
            if (innermost == "li") pop();
        } else if (name == "dt" || name == "dd") {
            if (innermost == "dt" || innermost == "dd") pop();
        } else if (name == "p") {
            endParagraph();
        } else if (name == "td" || name == "th") {
            if (isOpen("tr")) popAbove(std::array<std::string_view, 1>{"tr"});
        } else if (name == "tr") {
            if (isOpen("table")) popAbove(tableParts);
        } else if (name == "thead" || name == "tbody" || name == "tfoot" || name == "caption") {
            if (isOpen("table")) popAbove(std::array<std::string_view, 1>{"table"});
        }
    }

    // Closes the nearest open `name` and everything opened inside it; nothing when none is open.
    void close(const std::string& name) {
        if (!isOpen(name)) return;
        while (stack_.back() != name) pop();
        pop();
    }

private:
    static constexpr std::array<std::string_view, 4> tableParts{"table", "thead", "tbody", "tfoot"};
    // How far a new paragraph looks through open inline elements for a paragraph to end.
    static constexpr std::size_t paragraphReach = 16;

    bool isOpen(const std::string& name) const { return counts_.contains(name); }

    void pop() {
        if (const auto found = counts_.find(stack_.back()); found != counts_.end() && --found->second == 0) {
            counts_.erase(found);
        }
        if (isOutside(stack_.back())) --outside_;
        if (stack_.back() == "table") tableMarks_.pop_back();
        if (popped_) popped_->emplace_back(std::move(stack_.back()), marks_.back());
        stack_.pop_back();
        tags_.pop_back();
        marks_.pop_back();
    }

    static bool isDocumentElement(std::string_view name) { return name == "html" || name == "head" || name == "body"; }

    bool isOutside(std::string_view name) const {
        return !reopenable_.empty() && !isDocumentElement(name) &&
               std::find(reopenable_.begin(), reopenable_.end(), name) == reopenable_.end();
    }

    // Pops until the innermost open element is one of `names`.
    template <std::size_t N>
    void popAbove(const std::array<std::string_view, N>& names) {
        while (!stack_.empty() && !isOneOf(stack_.back(), names)) pop();
    }

    // A paragraph inside a paragraph, with only inline elements between, ends the outer one.
    void endParagraph() {
        for (std::size_t k = 1; k <= std::min(paragraphReach, stack_.size()); ++k) {
            const std::string& element = stack_[stack_.size() - k];
            if (element == "p") {
                for (std::size_t popped = 0; popped < k; ++popped) pop();
                return;
            }
            if (isOneOf(element, blockElements) || isOneOf(element, moreBlockElements)) return;
        }
    }

    std::vector<std::string> stack_;
    std::vector<std::string_view> tags_;  // the start tag of each open element
    std::unordered_map<std::string, std::size_t> counts_;  // of the open elements, by name
    std::vector<bool> marks_;       // whether each open element was opened marked
    std::vector<bool> tableMarks_;  // the same for the open tables alone
    std::span<const std::string_view> reopenable_;
    std::size_t outside_ = 0;
    std::vector<std::pair<std::string, bool>>* popped_ = nullptr;
};

// Collects text with HTML's white-space rules and line breaks between blocks.
class TextOut {
public:
    void character(char c, bool preformatted) {
        if (!preformatted && isAsciiSpace(c)) {
            pendingSpace_ = !text_.empty() && text_.back() != '\n' && text_.back() != '\t';
            return;
        }
        flushSpace();
        text_ += c;
    }
    void text(std::string_view chunk) {
        flushSpace();
        text_ += chunk;
    }
    void lineBreak(bool always) {
        pendingSpace_ = false;
        if (always || (!text_.empty() && text_.back() != '\n')) text_ += '\n';
    }
    void tab() {
        pendingSpace_ = false;
        if (!text_.empty() && text_.back() != '\n') text_ += '\t';
    }
    std::string finish() {
        while (!text_.empty() && (text_.back() == '\n' || text_.back() == '\t')) text_.pop_back();
        return toValidUTF8(text_);
    }

private:
    void flushSpace() {
        if (pendingSpace_) text_ += ' ';
        pendingSpace_ = false;
    }

    std::string text_;
    bool pendingSpace_ = false;
};

} // namespace

HTMLNesting htmlNesting(std::string_view html, HTMLNesting stopAbove) {
    OpenElements open;
    HTMLNesting deepest;
    for (std::size_t i = html.find('<'); i != std::string_view::npos && i < html.size(); i = html.find('<', i)) {
        Tag tag = readTag(html, i);
        i = tag.end;
        if (tag.name.empty() || tag.selfClosing || isOneOf(tag.name, voidElements)) continue;
        if (tag.closing) {
            open.close(tag.name);
            continue;
        }
        if (isOneOf(tag.name, hiddenElements)) {
            i = skipRawText(html, i, tag.name);
            continue;
        }
        open.open(std::move(tag.name));
        deepest.elements = std::max(deepest.elements, open.depth());
        deepest.tables = std::max(deepest.tables, open.tables());
        if (deepest.elements > stopAbove.elements || deepest.tables > stopAbove.tables) break;
    }
    return deepest;
}

std::size_t htmlNestingDepth(std::string_view html, std::size_t stopAbove) {
    return htmlNesting(html, {stopAbove, std::numeric_limits<std::size_t>::max()}).elements;
}

namespace {

// Tables and the elements only a table holds.
constexpr std::array<std::string_view, 9> tableElements{"table", "caption", "colgroup", "thead", "tbody",
                                                        "tfoot", "tr",      "td",       "th"};

} // namespace

std::string htmlWithTablesAsBlocksPast(std::string_view html, std::size_t depth) {
    std::string out;
    out.reserve(html.size());
    OpenElements open;
    std::vector<std::pair<std::string, bool>> popped;
    open.recordPops(&popped);
    // The end tags of what was just closed, written out when a block among it was a table: its own
    // end no longer follows from the tags around it.
    const auto writeEnds = [&] {
        const bool blocks = std::any_of(popped.begin(), popped.end(), [](const auto& element) { return element.second; });
        if (blocks) {
            for (const auto& [name, block] : popped) {
                if (block) {
                    out += "</div>";
                } else {
                    out += "</";
                    out += name;
                    out += '>';
                }
            }
        }
        popped.clear();
        return blocks;
    };
    std::size_t copied = 0;
    for (std::size_t i = html.find('<'); i != std::string_view::npos && i < html.size(); i = html.find('<', i)) {
        const std::size_t at = i;
        Tag tag = readTag(html, at);
        i = tag.end;
        if (tag.name.empty() || tag.selfClosing || isOneOf(tag.name, voidElements)) continue;
        out += html.substr(copied, at - copied);
        copied = at;
        if (tag.closing) {
            open.close(tag.name);
            if (writeEnds()) copied = tag.end;
            continue;
        }
        if (isOneOf(tag.name, hiddenElements)) {
            i = skipRawText(html, i, tag.name);
            continue;
        }
        open.endImplied(tag.name);
        const bool block = isOneOf(tag.name, tableElements) &&
                           (tag.name == "table" ? open.tables() >= depth : open.innermostTableMarked());
        open.open(std::move(tag.name), {}, block);
        writeEnds();
        if (block) {
            out += "<div>";
            copied = tag.end;
        }
    }
    out += html.substr(std::min(copied, html.size()));
    return out;
}

namespace {

bool contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The first element a chunk that starts with `tag` opens that is not among the elements it may open
// again, through white space between their start tags; "" when it opens none within as many as may be
// opened again.
std::string firstOpened(std::string_view html, const Tag& tag, const HTMLCutRules& rules) {
    std::string name = tag.name;
    std::size_t at = tag.end;
    for (std::size_t depth = 0; contains(rules.reopen, name); ++depth) {
        at = html.find_first_not_of(" \t\r\n\f", at);
        if (depth >= rules.reopenDepth || at == std::string_view::npos || html[at] != '<') return "";
        const Tag next = readTag(html, at);
        if (next.closing || next.name.empty()) return "";
        name = next.name;
        at = next.end;
    }
    return name;
}

} // namespace

HTMLOutline htmlOutline(std::string_view html, std::size_t chunkBytes, const HTMLCutRules& rules) {
    // What may stand before the body's content: the head and its elements, the document element,
    // comments, declarations and white space.
    static constexpr std::array<std::string_view, 9> headElements{"html", "head",  "meta",   "link",    "base",
                                                                  "title", "style", "script", "basefont"};
    HTMLOutline outline;
    OpenElements open;
    open.countElementsOutside(rules.reopen);
    bool inHead = true;
    std::size_t textFrom = 0;  // where the text since the last tag began
    std::size_t chunkStart = 0;
    bool filled = false;  // the chunk so far holds more than start tags and white space
    for (std::size_t i = html.find('<'); i != std::string_view::npos && i < html.size(); i = html.find('<', i)) {
        const std::size_t at = i;
        Tag tag = readTag(html, at);
        i = tag.end;
        const std::size_t textStart = textFrom;
        textFrom = tag.end;
        if (inHead || !filled) {
            const std::string_view text = html.substr(textStart, at - textStart);
            filled = !std::all_of(text.begin(), text.end(), isAsciiSpace);
        }
        if (inHead) {
            if (filled) {
                outline.contentStart = textStart;
                inHead = false;
            } else if (!tag.closing && tag.name == "body") {
                outline.contentStart = tag.end;
                outline.bodyTag = at;
                inHead = false;
            } else if (!tag.name.empty() && !isOneOf(tag.name, headElements)) {
                outline.contentStart = at;
                inHead = false;
            }
        }
        if (tag.name.empty()) continue;
        if (tag.closing) {
            filled = filled || !inHead;
            open.close(tag.name);
            continue;
        }
        if (filled && at >= chunkStart + chunkBytes && contains(rules.startChunk, tag.name) &&
            !contains(rules.neverFirst, firstOpened(html, tag, rules))) {
            open.endImplied(tag.name);
            if (open.elementsOutside() == 0 && open.depth() <= rules.reopenDepth + 3) {
                auto reopen = open.openTags();
                if (reopen.size() <= rules.reopenDepth) {
                    outline.cuts.push_back({at, std::move(reopen)});
                    chunkStart = at;
                    filled = false;
                }
            }
        }
        if (tag.selfClosing || isOneOf(tag.name, voidElements)) {
            filled = filled || !inHead;
            continue;
        }
        if (isOneOf(tag.name, hiddenElements)) {
            i = skipRawText(html, i, tag.name);
            textFrom = i;
            continue;
        }
        open.open(std::move(tag.name), html.substr(at, tag.end - at));
    }
    if (inHead) {
        const std::string_view text = html.substr(std::min(textFrom, html.size()));
        outline.contentStart = std::all_of(text.begin(), text.end(), isAsciiSpace) ? html.size() : textFrom;
    }
    return outline;
}

std::string plainTextOfHTMLTags(std::string_view html) {
    TextOut out;
    std::size_t preformatted = 0;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '&') {
            std::string decoded;
            const std::size_t next = decodeReference(html, i, decoded);
            if (next != i) {
                out.text(decoded);
                i = next;
                continue;
            }
        }
        if (c != '<' || i + 1 >= html.size() ||
            !(isNameChar(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?')) {
            out.character(c, preformatted > 0);
            ++i;
            continue;
        }
        const Tag tag = readTag(html, i);
        i = tag.end;
        if (tag.name.empty()) continue;
        if (!tag.closing && isOneOf(tag.name, hiddenElements) && !tag.selfClosing) {
            i = skipRawText(html, i, tag.name);
            continue;
        }
        if (tag.name == "pre") {
            if (tag.closing && preformatted > 0) --preformatted;
            if (!tag.closing && !tag.selfClosing) ++preformatted;
        }
        if (tag.name == "br") {
            out.lineBreak(true);
        } else if (tag.name == "td" || tag.name == "th") {
            if (!tag.closing) out.tab();
        } else if (isOneOf(tag.name, blockElements) || isOneOf(tag.name, moreBlockElements)) {
            out.lineBreak(false);
        }
    }
    return out.finish();
}

} // namespace ostrel
