#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A URL or relative reference split into its parts after the generic syntax of RFC 3986. Parsing is
// lenient the way clipboard text needs: characters that should have been percent-encoded (non-ASCII
// letters, a stray "%" or space) are accepted as written. It fails on empty text, ill-formed UTF-8,
// control characters, a port that is not a number, an unclosed IP literal, and a file URL whose path
// decodes to a NUL byte (no file can have such a path, and cutting it there would name another file).
class URL {
public:
    static std::optional<URL> parse(std::string_view text);

    // The text the URL was parsed from.
    const std::string& string() const { return text_; }

    // The scheme as written, absent for a relative reference.
    const std::optional<std::string>& scheme() const { return scheme_; }

    // The host as written (IP literals without their brackets); absent when the URL has no authority
    // part ("//"), empty when that part names no host ("file:///tmp").
    const std::optional<std::string>& host() const { return host_; }

    // The port digits, absent when none are written.
    const std::optional<std::string>& port() const { return port_; }

    // The path as written, percent escapes included.
    const std::string& encodedPath() const { return path_; }

    // The path with percent escapes decoded: the file system path of a file URL. These are bytes, not
    // necessarily UTF-8; use toValidUTF8 to show them.
    std::string path() const;

    // The query and fragment as written, without their "?" and "#"; absent when not present.
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // True when the scheme is "file", in any case.
    bool isFileURL() const;

    // The last component of the decoded path, trailing slashes ignored: "b" for "/a/b/", "/" for a
    // path of slashes only, empty for an empty path.
    std::string lastPathComponent() const;

private:
    std::string text_;
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
    std::optional<std::string> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// The text with each "%" followed by two hexadecimal digits replaced by that byte; any other "%" is
// kept as it is.
std::string percentDecoded(std::string_view text);

// The paths of these URLs, one a line: the plain text of a list of files, as file managers offer it.
// Percent escapes are decoded and each ill-formed UTF-8 sequence of a path shows as U+FFFD; a URL that
// does not parse is left out. Absent when none is left.
std::optional<std::string> pathLines(const std::vector<std::string>& urls);

} // namespace ostrel
