#include "text/RTFText.h"

#include "text/UTF8.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

namespace {

// Real documents nest a few dozen groups at most; deeper nesting is not a document.
constexpr std::size_t maxGroupDepth = 1000;

// Destinations whose text is not part of what the document shows.
constexpr std::array<std::string_view, 34> skippedDestinations{
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "nonshppict", "shppict", "object", "objdata",
    "objclass", "fldinst", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
    "footerf", "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl", "generator",
    "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "bkmkstart",
    "bkmkend"};

struct Symbol {
    std::string_view word;
    char32_t character;
};

// Control words that stand for one character.
constexpr std::array<Symbol, 20> symbols{{
    {"par", U'\n'}, {"line", U'\n'}, {"sect", U'\n'}, {"page", U'\n'}, {"row", U'\n'},
    {"tab", U'\t'}, {"cell", U'\t'}, {"emdash", U'\u2014'}, {"endash", U'\u2013'},
    {"emspace", U'\u2003'}, {"enspace", U'\u2002'}, {"qmspace", U'\u2005'}, {"bullet", U'\u2022'},
    {"lquote", U'\u2018'}, {"rquote", U'\u2019'}, {"ldblquote", U'\u201C'}, {"rdblquote", U'\u201D'},
    {"zwj", U'\u200D'}, {"zwnj", U'\u200C'}, {"ltrmark", U'\u200E'},
}};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Whether a converter decodes a code page through a table. ICU also answers some IBM numbers with
// Unicode encodings and compression schemes (ibm-1215 is BOCU-1, ibm-1212 is SCSU), which no RTF
// writer means and on which ICU can loop without end over arbitrary bytes.
bool isCodePageTable(UConverter* converter) {
    switch (ucnv_getType(converter)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII: return true;
    default: return false;
    }
}

// A converter for a Windows, Mac or IBM code page number, or absent when ICU has none.
Converter openCodePage(std::int64_t codePage) {
    if (codePage <= 0 || codePage > 99999) return nullptr;
    std::vector<std::string> names;
    if (codePage == 65001) names = {"UTF-8"};
    else if (codePage == 10000) names = {"macintosh"};
    else {
        const std::string number = std::to_string(codePage);
        names = {"windows-" + number, "cp" + number, "ibm-" + number};
    }
    for (const auto& name : names) {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name.c_str(), &status));
        if (U_SUCCESS(status) && converter && (codePage == 65001 || isCodePageTable(converter.get()))) {
            return converter;
        }
    }
    return nullptr;
}

// The state a group inherits from its parent and that its end restores.
struct GroupState {
    bool skipping = false;
    std::int64_t fallbackLength = 1;  // \ucN: characters of fallback after each \uN
};

class Reader {
public:
    explicit Reader(std::string_view rtf) : in_(rtf), codePage_(openCodePage(1252)) {}

    std::optional<std::string> read() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{':
                if (!beginGroup()) return std::nullopt;
                break;
            case '}':
                if (!endGroup()) return finish();
                break;
            case '\\':
                readControl();
                groupStart_ = false;
                break;
            case '\r':
            case '\n':
                break;
            default:
                groupStart_ = false;
                if (consumeFallback()) break;
                byte(static_cast<unsigned char>(c));
                break;
            }
        }
        return finish();
    }

private:
    bool beginGroup() {
        if (stack_.size() >= maxGroupDepth) return false;
        flushBytes();
        stack_.push_back(state_);
        groupStart_ = true;
        pendingFallback_ = 0;
        return true;
    }

    // False at the brace that closes the document.
    bool endGroup() {
        flushBytes();
        pendingFallback_ = 0;
        groupStart_ = false;
        if (stack_.size() <= 1) return false;
        state_ = stack_.back();
        stack_.pop_back();
        return true;
    }

    std::string finish() {
        flushBytes();
        flushSurrogate();
        return std::move(out_);
    }

    // After \uN the next characters are the fallback for readers without Unicode: skip them.
    bool consumeFallback() {
        if (pendingFallback_ == 0) return false;
        --pendingFallback_;
        return true;
    }

    void readControl() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (isAsciiLetter(c)) {
            readControlWord();
            return;
        }
        ++pos_;
        if (c == '\'') {
            readHexByte();
            return;
        }
        if (c == '*') {
            // Marks the group as a destination that readers may ignore; elsewhere it means nothing.
            if (groupStart_) state_.skipping = true;
            return;
        }
        if (consumeFallback()) return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            byte(static_cast<unsigned char>(c));
            break;
        case '~':
            character(U'\u00A0');
            break;
        case '_':
            character(U'\u2011');
            break;
        case '\n':
        case '\r':
            character(U'\n');
            break;
        default:  // \- optional hyphen, \: index entry, \| formula and unknown symbols show nothing
            break;
        }
    }

    void readHexByte() {
        if (pos_ + 2 > in_.size()) {
            pos_ = in_.size();
            return;
        }
        const int high = hexValue(in_[pos_]);
        const int low = hexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0) return;
        pos_ += 2;
        if (consumeFallback()) return;
        codePageByte(static_cast<unsigned char>(high * 16 + low));
    }

    void readControlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isAsciiLetter(in_[pos_])) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);

        std::optional<std::int64_t> parameter;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isAsciiDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < in_.size() && isAsciiDigit(in_[pos_])) {
            std::int64_t value = 0;
            while (pos_ < in_.size() && isAsciiDigit(in_[pos_])) {
                value = std::min<std::int64_t>(value * 10 + (in_[pos_] - '0'), 1'000'000'000'000);
                ++pos_;
            }
            parameter = negative ? -value : value;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

        controlWord(word, parameter);
    }

    void controlWord(std::string_view word, std::optional<std::int64_t> parameter) {
        if (word == "bin") {
            // Binary data follows; it is never text, even as a \u fallback.
            const auto length = static_cast<std::size_t>(std::max<std::int64_t>(parameter.value_or(0), 0));
            pos_ += std::min(length, in_.size() - pos_);
            return;
        }
        if (consumeFallback()) return;
        if (groupStart_ && std::find(skippedDestinations.begin(), skippedDestinations.end(), word) != skippedDestinations.end()) {
            state_.skipping = true;
            return;
        }
        if (word == "u" && parameter) {
            unicode(*parameter);
            return;
        }
        if (word == "uc") {
            state_.fallbackLength = std::clamp<std::int64_t>(parameter.value_or(1), 0, 1000);
            return;
        }
        if (word == "ansicpg" && parameter) {
            setCodePage(*parameter);
            return;
        }
        if (word == "ansi") return setCodePage(1252);
        if (word == "mac") return setCodePage(10000);
        if (word == "pc") return setCodePage(437);
        if (word == "pca") return setCodePage(850);
        for (const auto& symbol : symbols) {
            if (symbol.word == word) return character(symbol.character);
        }
        if (word == "rtlmark") return character(U'\u200F');
    }

    void setCodePage(std::int64_t number) {
        flushBytes();
        // An unknown code page leaves the one in force.
        if (auto converter = openCodePage(number)) codePage_ = std::move(converter);
    }

    void unicode(std::int64_t parameter) {
        pendingFallback_ = state_.fallbackLength;
        if (state_.skipping) return;
        flushBytes();
        // The parameter is a signed 16-bit number: negative values stand for units above 0x7FFF.
        const auto unit = static_cast<char16_t>(((parameter % 0x10000) + 0x10000) % 0x10000);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushSurrogate();
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_) {
                const char32_t combined = 0x10000 + ((static_cast<char32_t>(*highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
                highSurrogate_.reset();
                emit(combined);
            } else {
                emit(U'\uFFFD');
            }
            return;
        }
        emit(unit);
    }

    // A byte of text: ASCII stands for itself, anything else goes through the code page. ASCII right
    // after code-page bytes joins them, since double-byte code pages use ASCII values as second bytes.
    void byte(unsigned char b) {
        if (state_.skipping) return;
        if (b >= 0x80 || (!pendingBytes_.empty() && codePage_ && ucnv_getMaxCharSize(codePage_.get()) > 1)) {
            codePageByte(b);
            return;
        }
        flushBytes();
        emit(b);
    }

    void codePageByte(unsigned char b) {
        if (state_.skipping) return;
        flushSurrogate();
        pendingBytes_.push_back(static_cast<char>(b));
    }

    void character(char32_t c) {
        if (state_.skipping) return;
        flushBytes();
        emit(c);
    }

    void flushBytes() {
        if (pendingBytes_.empty()) return;
        if (!codePage_) {
            for (std::size_t i = 0; i < pendingBytes_.size(); ++i) emitRaw(U'\uFFFD');
            pendingBytes_.clear();
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(codePage_.get());
        const icu::UnicodeString decoded(pendingBytes_.data(), static_cast<std::int32_t>(pendingBytes_.size()), codePage_.get(), status);
        pendingBytes_.clear();
        if (U_FAILURE(status)) {
            emitRaw(U'\uFFFD');
            return;
        }
        for (std::int32_t i = 0; i < decoded.length();) {
            const UChar32 c = decoded.char32At(i);
            i += U16_LENGTH(c);
            emitRaw(static_cast<char32_t>(c));
        }
    }

    void flushSurrogate() {
        if (!highSurrogate_) return;
        highSurrogate_.reset();
        emitRaw(U'\uFFFD');
    }

    void emit(char32_t c) {
        flushSurrogate();
        emitRaw(c);
    }

    void emitRaw(char32_t c) {
        if (c < 0x20 && c != U'\t' && c != U'\n') return;
        if (c == 0x7F) return;
        appendUTF8(out_, c);
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    GroupState state_;
    bool groupStart_ = false;
    std::int64_t pendingFallback_ = 0;
    std::string pendingBytes_;
    std::optional<char16_t> highSurrogate_;
    Converter codePage_;
    std::string out_;
};

} // namespace

std::optional<std::string> plainTextFromRTF(std::string_view rtf) {
    const std::size_t start = rtf.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || rtf.substr(start, 5) != "{\\rtf") return std::nullopt;
    return Reader(rtf.substr(start)).read();
}

} // namespace ostrel
