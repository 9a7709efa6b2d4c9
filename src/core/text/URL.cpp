/*
 * Splits a URL from left to right, each step cutting its part off the front of the remaining text:
 * scheme, authority, path, query, fragment. The parts are stored as written, and percent escapes
 * are decoded only when path() is called, so each call builds a new string. The file URL test, the
 * last component and the list of paths build on these stored parts.
 */
#include "text/URL.h"

#include "text/UTF8.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the scheme at the start of the text including its ":", or 0 when there is none.
std::size_t schemeLength(std::string_view text) {
    // A scheme starts with a letter, and a character outside its alphabet ends the search: "a/b:c"
    // has none, as the slash comes before the colon. Without slashes "host:80" reads as scheme
    // "host" and path "80".
    if (text.empty() || !isAsciiAlpha(text[0])) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return i + 1;
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, hence the casts for bytes above
        // 0x7F.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string percentDecoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decoded bytes are not scanned again, so "%2541" becomes "%41" and not "A". An escape cut
        // short at the end, such as "%4", stays as written.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty() || !isValidUTF8(text)) return std::nullopt;
    // Without the cast, bytes of non-ASCII letters would be negative where char is signed and be
    // rejected as control characters.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return std::nullopt;
    }

    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    if (const std::size_t length = schemeLength(rest)) {
        url.scheme_ = std::string(rest.substr(0, length - 1));
        rest.remove_prefix(length);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
        std::string_view authority = rest.substr(0, authorityEnd);
        rest.remove_prefix(authorityEnd);

        // User information is dropped from the host but remains in text_. The last "@" counts, so
        // "u@v@h" gives host "h".
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        std::string_view portText;
        bool hasPort = false;
        // An IP literal contains colons itself, so the port is looked for only after the bracket:
        // "[::1]:80" gives host "::1" and port "80".
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            url.host_ = std::string(authority.substr(1, close - 1));
            const std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                portText = after.substr(1);
                hasPort = true;
            }
        } else {
            // The first colon ends the host, so in "a:b:c" the port text is "b:c", which fails the
            // digit test. Without a colon, substr takes the whole authority.
            const std::size_t colon = authority.find(':');
            url.host_ = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) {
                portText = authority.substr(colon + 1);
                hasPort = true;
            }
        }
        if (hasPort) {
            // An empty port text passes this test, so "host:" after the slashes parses with no
            // port. The digits are kept as text, with no range check.
            if (!std::all_of(portText.begin(), portText.end(), isAsciiDigit)) return std::nullopt;
            if (!portText.empty()) url.port_ = std::string(portText);
        }
    }

    const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    url.path_ = std::string(rest.substr(0, pathEnd));
    rest.remove_prefix(pathEnd);
    // A "?" after the "#" belongs to the fragment: "#a?b" has no query. A bare "?" gives a query
    // that is present but empty.
    if (rest.starts_with('?')) {
        const std::size_t queryEnd = std::min(rest.find('#'), rest.size());
        url.query_ = std::string(rest.substr(1, queryEnd - 1));
        rest.remove_prefix(queryEnd);
    }
    if (rest.starts_with('#')) url.fragment_ = std::string(rest.substr(1));

    // The control character test saw only the bytes as written; "%00" turns into a NUL only once
    // decoded.
    if (url.isFileURL() && url.path().find('\0') != std::string::npos) return std::nullopt;
    return url;
}

std::optional<std::string> pathLines(const std::vector<std::string>& urls) {
    std::optional<std::string> lines;
    for (const std::string& text : urls) {
        const auto url = URL::parse(text);
        // Any URL that parses adds its path, whatever its scheme; an empty path still adds an
        // empty line.
        if (!url) continue;
        if (lines) *lines += '\n';
        else lines.emplace();
        *lines += toValidUTF8(url->path());
    }
    return lines;
}

std::string URL::path() const { return percentDecoded(path_); }

bool URL::isFileURL() const { return scheme_ && equalsIgnoringAsciiCase(*scheme_, "file"); }

// Works on the decoded path, so an escaped slash separates too: "a%2Fb" gives "b".
std::string URL::lastPathComponent() const {
    std::string decoded = path();
    if (decoded.empty()) return decoded;
    const std::size_t lastNonSlash = decoded.find_last_not_of('/');
    if (lastNonSlash == std::string::npos) return "/";
    decoded.resize(lastNonSlash + 1);
    const std::size_t slash = decoded.rfind('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

} // namespace ostrel
