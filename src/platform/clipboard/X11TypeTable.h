#pragma once

#include "base/Bytes.h"
#include "clip/ClipSnapshot.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the portable type identifiers the history stores map to X11 selection targets and back.
namespace ostrel::X11TypeTable {

// The target whose presence marks a password manager's secret on X11.
inline constexpr std::string_view passwordManagerHint = "x-kde-passwordManagerHint";
inline constexpr std::string_view uriList = "text/uri-list";
inline constexpr std::string_view mozURL = "text/x-moz-url";
inline constexpr std::string_view gnomeCopiedFiles = "x-special/gnome-copied-files";

// Targets of the selection protocol itself (TARGETS, TIMESTAMP, MULTIPLE, …), never content.
bool isProtocolTarget(std::string_view target);

// The identifier one target stands for: the table's identifier, or the target's own name when the
// table has none. text/uri-list and text/x-moz-url are absent here: what they stand for depends on
// their content (see UriList).
std::optional<std::string> identifierForTarget(std::string_view target);

// The targets that are read for an identifier, in order; the first one the owner offers wins. For an
// identifier without a table entry, the identifier itself.
std::vector<std::string> targetsForIdentifier(std::string_view identifier);

// The entries of a text/uri-list: file: URLs and the others, each in order, comments left out. At
// most `maxFiles` files are kept; `moreFiles` tells that the list holds more.
struct UriList {
    std::vector<std::string> files;
    std::vector<std::string> others;
    bool moreFiles = false;
};
UriList parseUriList(const Bytes& data, std::size_t maxFiles = std::numeric_limits<std::size_t>::max());

// Converts the bytes of a target to what the identifier stores: STRING (Latin-1) and UTF-16 HTML with
// a byte order mark become UTF-8, text/x-moz-url (UTF-16 "url\ntitle") becomes its URL.
Bytes convertRead(std::string_view target, Bytes data);

// One clipboard format to publish and its bytes.
struct Format {
    std::string name;
    Bytes data;
    bool operator==(const Format&) const = default;
};

// The formats that put these items on the one X11 clipboard: for each identifier the first
// representation in item order; every item's file URL joined into text/uri-list and
// x-special/gnome-copied-files; a web URL as text/uri-list only when there are no files. Types that
// X11 never offers (flat RTFD, the concealed marker) are left out.
std::vector<Format> formatsForWriting(const std::vector<ClipPasteboardItem>& items);

} // namespace ostrel::X11TypeTable
