// Writes the seed inputs of the fuzzers into <directory>/<fuzzer>/, with images made by libvips.
//   fuzz_seed_corpus <directory>
#include "ClipInput.h"
#include "PictureRecipe.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

using namespace ostrel;

// Builds small hand-written and generated samples in memory and writes each to its own numbered
// file, grouped by the fuzzer that reads it. Clipboard samples are first framed as typed
// representations; the RTF, HTML, JPEG and XML ones go out as they stand. The enum's values are
// positions in the `types` array of ClipInput.h, so a change of order there must be repeated here
// or a seed's bytes reach the classifier under another type.
enum TypeIndex : std::size_t { plainText = 0, rtf = 1, html = 3, png = 4, tiff = 5, jpeg = 6, pdf = 8, fileURL = 9, url = 10 };

struct Rep {
    std::size_t type;
    std::string bytes;
    // The first representation can leave this false, since `readSnapshot` opens an item whenever
    // it has none yet.
    bool startsItem = false;
};

// Copies by iterator pair, so zero bytes inside an image do not end the string early.
std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps the order of `reps`, as the reader appends each one to the latest item. For example,
// "#f0a" as plain text becomes 00 04 00 and then its four bytes.
std::string framed(const std::vector<Rep>& reps) {
    std::string out;
    for (const auto& rep : reps) fuzz::appendRepresentation(out, rep.type, rep.bytes, rep.startsItem);
    return out;
}

void write(const std::filesystem::path& directory, const std::string& name, const std::string& bytes) {
    // An output stream does not create missing parent folders; a folder that already exists is no
    // error.
    std::filesystem::create_directories(directory);
    // Opening truncates, so a second run replaces seeds of the same name.
    std::ofstream(directory / name, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seed_corpus <directory>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];

    const std::vector<std::string> rtfSeeds{
        R"({\rtf1\ansi\ansicpg1252{\fonttbl\f0\fswiss Helvetica;}{\colortbl;\red0\green0\blue0;}\f0 Hello \'93world\'94\par next\line line})",
        R"({\rtf1\ansicpg932\uc2 \u20320\'82\'a0{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}\u-10179?\u-8704?})",
        R"({\rtf1{\info{\title t}}{\pict\pngblip 89504e47}{\*\generator g;}\bin3 {}}\tab\emdash\~\_\{\}\\})",
    };
    for (std::size_t i = 0; i < rtfSeeds.size(); ++i) write(root / "fuzz_rtf_text", "seed-" + std::to_string(i), rtfSeeds[i]);

    const std::vector<std::string> htmlSeeds{
        "<!DOCTYPE html><html><head><title>t</title><style>p{}</style></head><body><p>One &amp; two<br>three</p>"
        "<pre>a\n  b</pre><table><tr><td>1</td><td>2</td></tr></table><!-- c --><script>if (a<b) x();</script>",
        "<div><div><b title=\"x > y\">z</b></div></div>&#233;&#xE9;&nbsp;&unknown; < 2",
    };
    for (std::size_t i = 0; i < htmlSeeds.size(); ++i) write(root / "fuzz_html_text", "seed-" + std::to_string(i), htmlSeeds[i]);

    const std::string smallPNG = asText(test::makePNG(40, 30));
    // A trailing `true` starts a second pasteboard item: the PNG after the TIFF gets the header 4
    // | 0x80 = 0x84.
    const std::vector<std::vector<Rep>> clipSeeds{
        {{plainText, "  https://example.com/a?b=1 "}},
        {{plainText, "#f0a"}},
        {{plainText, "Several words\n\tacross lines \u00e9\u0301 \U0001F1EB\U0001F1F7"}},
        {{png, smallPNG}, {plainText, "https://example.com/cat.png"}},
        {{png, smallPNG}, {plainText, "a sentence"}},
        {{tiff, asText(test::makeTIFF(20, 50))}, {png, smallPNG, true}},
        {{jpeg, asText(test::makeJPEG(64, 32, 6))}},
        {{fileURL, "file:///home/u/R%C3%A9sum%C3%A9.pdf"}, {fileURL, "file:///tmp/dir/", true}},
        {{pdf, "%PDF-1.4\n%%EOF"}},
        {{url, "https://example.com"}, {rtf, rtfSeeds[0]}, {html, "<p>x</p>"}},
    };
    for (std::size_t i = 0; i < clipSeeds.size(); ++i) write(root / "fuzz_clip_classifier", "seed-" + std::to_string(i), framed(clipSeeds[i]));

    // Unframed, because this fuzzer takes its whole input as one JPEG.
    const std::vector<std::string> jpegSeeds{asText(test::makeJPEG(64, 32)), asText(test::makeJPEG(17, 9, 6))};
    for (std::size_t i = 0; i < jpegSeeds.size(); ++i) write(root / "fuzz_jpeg_stream", "seed-" + std::to_string(i), jpegSeeds[i]);

    // The first byte chooses the size of the pieces the text arrives in.
    const std::vector<std::string> xmlSeeds{
        "\x02<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"<b>\">]><d><b><p a='>'>one</p><!-- </b> --><t/>"
        "<![CDATA[</b>]]><p><r>two</r></p></b></d>",
        "\x01<d><x><b><p/></b></x><b><q/></b></d>",
        "\x07<d><b><p></b></p></d>",
    };
    // The reader's piece size is 1 + first byte % 16, so these seeds arrive in pieces of 3, 2 and
    // 8 bytes, which split tags across pieces.
    for (std::size_t i = 0; i < xmlSeeds.size(); ++i) write(root / "fuzz_xml_child_reader", "seed-" + std::to_string(i), xmlSeeds[i]);
    return 0;
}
