#include "text/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace ostrel {

namespace {

// Creating a break iterator loads rules and costs far more than using one, so each thread keeps one.
icu::BreakIterator* characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

// Calls `boundary(offset)` with the byte offset of the end of each grapheme cluster in turn until it
// returns false.
template <typename Boundary>
void forEachClusterEnd(std::string_view utf8, Boundary boundary) {
    if (utf8.empty()) return;
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    const auto length = static_cast<std::int64_t>(utf8.size());
    if (breaks && length <= std::numeric_limits<std::int32_t>::max()) {
        utext_openUTF8(&text, utf8.data(), length, &status);
        breaks->setText(&text, status);
    } else {
        status = U_UNSUPPORTED_ERROR;
    }
    if (U_FAILURE(status)) {
        // Without ICU's rules every code point stands alone; this only happens when ICU's data is missing.
        utext_close(&text);
        const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
        const auto size = static_cast<std::int32_t>(std::min<std::size_t>(utf8.size(), std::numeric_limits<std::int32_t>::max()));
        for (std::int32_t i = 0; i < size;) {
            U8_FWD_1(s, i, size);
            if (!boundary(static_cast<std::size_t>(i))) break;
        }
        return;
    }
    breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
        if (!boundary(static_cast<std::size_t>(end))) break;
    }
    // Leave the iterator pointing at nothing of ours before the text goes.
    breaks->setText(icu::UnicodeString());
    utext_close(&text);
}

} // namespace

std::size_t countGraphemes(std::string_view utf8) {
    std::size_t count = 0;
    forEachClusterEnd(utf8, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view prefixGraphemes(std::string_view utf8, std::size_t count) {
    if (count == 0) return utf8.substr(0, 0);
    std::size_t seen = 0;
    std::size_t cut = utf8.size();
    forEachClusterEnd(utf8, [&](std::size_t end) {
        if (++seen < count) return true;
        cut = end;
        return false;
    });
    return utf8.substr(0, cut);
}

void forEachGrapheme(std::string_view utf8, const std::function<bool(std::string_view cluster)>& visit) {
    std::size_t start = 0;
    forEachClusterEnd(utf8, [&](std::size_t end) {
        const std::string_view cluster = utf8.substr(start, end - start);
        start = end;
        return visit(cluster);
    });
}

} // namespace ostrel
