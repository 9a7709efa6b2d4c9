#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// How a line ends: LF, CR LF, or a CR alone.
enum class LineEnding : std::uint8_t { lf, crlf, cr };

// A text edited where every line break is an LF (as a plain-text editor holds it), given back with
// the breaks it came with. Each break of the text keeps its own ending for as long as no edit
// touches it; a break that an edit makes gets the text's dominant ending: the commonest in the text
// it was made from, the one that comes first on a tie, LF in a text without breaks. Everything but
// the breaks is kept byte for byte.
class LineEndings {
public:
    explicit LineEndings(std::string_view text = {});

    // The text with every break as one LF.
    const std::string& unified() const { return unified_; }
    // The text as it now stands, each break with its ending.
    std::string text() const;
    // Takes the editor's new text (breaks as LF). The breaks before the first byte that changed and
    // after the last keep their endings; those in between get the dominant ending.
    void edit(std::string_view unified);

    LineEnding dominant() const { return dominant_; }
    // The ending of each break, in order.
    const std::vector<LineEnding>& endings() const { return endings_; }

private:
    std::string unified_;
    std::vector<LineEnding> endings_;
    LineEnding dominant_ = LineEnding::lf;
};

} // namespace ostrel
