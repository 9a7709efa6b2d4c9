#pragma once

#include "base/Bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A PDF as poppler reads it, with the picture of each page as qpdf finds it in the file.
struct ReadPDF {
    struct Page {
        double width = 0;   // points, as poppler measures the page
        double height = 0;
        // The page's one image.
        std::string filter;       // "/DCTDecode", "/FlateDecode", … empty when none
        std::string colourSpace;  // "/DeviceRGB", … or "/ICCBased"
        Bytes colourProfile;      // the ICC profile of an ICC-based colour space
        int profileComponents = 0;
        int imageWidth = 0;
        int imageHeight = 0;
        Bytes rawImage;           // the stream's bytes as stored, still encoded
        bool hasSoftMask = false;
    };
    std::string title;
    std::string creator;
    std::vector<Page> pages;
    bool repaired = false;  // qpdf found the file damaged (a wrong cross-reference, a broken stream …)
};

// The PDF read with poppler and qpdf; absent with `error` set when poppler cannot open it.
std::optional<ReadPDF> readPDF(const Bytes& pdf, std::string* error = nullptr);

// The grey level (0…255, the mean of red, green and blue) at a spot of page `page`, given as
// fractions of the page's width and height from its top left corner, as poppler draws it.
double greyAt(const Bytes& pdf, int page, double fx, double fy);

} // namespace ostrel::test
