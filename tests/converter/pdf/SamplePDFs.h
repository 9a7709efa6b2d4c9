#pragma once

#include "base/Bytes.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A stretch of text drawn with cairo's toy font interface.
struct TextRun {
    std::string text;
    std::string family = "DejaVu Sans";
    double size = 12;
    bool bold = false;
    bool italic = false;
    std::array<double, 3> colour = {0, 0, 0};
};

// One page of a PDF made for a test.
struct SamplePage {
    double width = 612;  // points
    double height = 792;
    int rotate = 0;      // the page's /Rotate
    std::optional<std::array<double, 4>> cropBox;  // left, bottom, right, top in points
    // Lines of text, the first 100 points from the top and 72 from the left, 24 points apart.
    std::vector<std::vector<TextRun>> lines;
    bool marker = false;   // a black square of 40 points in the top left corner of the unturned page
    bool picture = false;  // a grey picture in the middle of the page, drawn from pixels (no text)
};

struct SamplePDF {
    std::vector<SamplePage> pages;
    // Encrypted (AES-256) with these passwords when the user password is given; "" opens it without one.
    std::optional<std::string> userPassword;
    std::string ownerPassword = "owner secret";
};

// The PDF drawn with cairo, its pages then turned, cropped and encrypted with qpdf as asked.
Bytes makePDF(const SamplePDF& sample);

// Pages of the given size, each with one line "Page N" and the marker.
SamplePDF numberedPages(int count, double width = 612, double height = 792);

// A well-formed PDF whose page tree holds no pages.
Bytes pagelessPDF();

// A PDF whose page tree counts `claimedPages` pages but loops back into itself after `realPages`
// pages ("Page 1" …) of 200 points square.
Bytes loopingPageTreePDF(int realPages, int claimedPages);

} // namespace ostrel::test
