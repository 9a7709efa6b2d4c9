/*
 * Plays the part of a PDF writer in front of PictureInsertingDevice and checks what reaches the
 * output behind it. WrittenPDF sends objects through the device and counts offsets from its own
 * bytes, so they no longer fit once a one-pixel image is replaced by a longer picture. The device
 * has to correct them, which crossReferencesHold checks by following the table in the finished
 * bytes. Calls come in a fixed order: beginPicture and endPicture around each drawing, then
 * beginTail before the last objects and the table, and endTail after it.
 */
#include "document/PictureInsertingDevice.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace ostrel {
namespace {

// A PDF written as Qt's writer writes one, object by object, with the offsets it counts.
class WrittenPDF {
public:
    // The header goes through write() so that it is counted: it takes 9 bytes, which puts the
    // first object at offset 9.
    explicit WrittenPDF(QIODevice& device) : device_(device) { write("%PDF-1.4\n"); }

    void object(int number, const std::string& body) {
        // The offset is noted before the object's bytes are written, as it must point at the
        // object's number.
        offsets_[number] = written_;
        write(std::to_string(number) + " 0 obj\n" + body + "endobj\n");
    }

    // An image of one pixel, as Qt writes the stand-in of a picture, and its length.
    void standIn(int number) {
        // Takes two object numbers, the image's and the next one for its length: standIn(3) writes
        // 3 and 4, so the next free number is 5.
        offsets_[number] = written_;
        write(std::to_string(number) + " 0 obj\n");
        write("<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n/BitsPerComponent 8\n"
              "/ColorSpace /DeviceRGB\n/Length " + std::to_string(number + 1) + " 0 R\n/Filter /DCTDecode\n>>\nstream\n");
        write("\xFF\xD8 one pixel \xFF\xD9");
        write("\nendstream\nendobj\n");
        object(number + 1, "14\n");
    }

    void crossReferences() {
        // The table's own offset is taken before any of it is written, for startxref at the end.
        const qint64 table = written_;
        // One section covers all objects from 0, so their numbers must run from 1 without gaps.
        // Entry 0 is the fixed head of the free list, hence the + 1.
        std::string text = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (const auto& [number, offset] : offsets_) {
            char entry[21];
            // An entry is exactly 20 bytes, with a space before the newline; the array's 21st is
            // for the terminating zero. Readers find entries by multiplying, so the width may not
            // vary.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
            text += entry;
        }
        write(text + "trailer\n<<\n/Size " + std::to_string(offsets_.size() + 1) + "\n>>\nstartxref\n" +
              std::to_string(table) + "\n%%EOF\n");
    }

    void write(const std::string& text) {
        device_.write(text.data(), static_cast<qint64>(text.size()));
        written_ += static_cast<qint64>(text.size());
    }

private:
    QIODevice& device_;
    qint64 written_ = 0;
    std::map<int, qint64> offsets_;
};

// True when every entry of the PDF's cross-reference table points at the object it names, and the
// table is where the trailer says.
bool crossReferencesHold(const std::string& pdf) {
    const std::size_t start = pdf.rfind("startxref\n");
    if (start == std::string::npos) return false;
    // Skips the 10 characters of "startxref\n"; stoul stops at the newline after the number.
    const std::size_t table = std::stoul(pdf.substr(start + 10));
    if (pdf.compare(table, 5, "xref\n") != 0) return false;
    // Skips "xref\n0 ", 7 characters, to reach the count, which includes entry 0.
    const std::size_t count = std::stoul(pdf.substr(table + 7));
    const std::size_t entries = pdf.find('\n', table + 5) + 1;
    for (std::size_t i = 1; i < count; ++i) {
        // Entry 0 names no object, so the loop starts at 1; entry i lies i × 20 bytes in, and its
        // first 10 digits are the offset.
        const std::size_t offset = std::stoul(pdf.substr(entries + i * 20, 10));
        if (pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj") != 0) return false;
    }
    return true;
}

TEST(PictureInsertingDeviceTest, TheStandInsImageBecomesThePictureAndTheOffsetsFollow) {
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    PictureInsertingDevice device(output);
    PassedPicture picture{std::string("\xFF\xD8") + std::string(5000, 'j') + "\xFF\xD9", 640, 480, 1};

    WrittenPDF pdf(device);
    pdf.object(1, "<< /Type /Catalog >>\n");
    device.beginPicture(picture);
    pdf.object(2, "<< /ca 1 >>\n");  // what the writer writes before the image stays as it is
    pdf.standIn(3);
    device.endPicture();
    device.beginPicture(picture);  // drawn again: the writer has it already and writes nothing
    device.endPicture();
    pdf.object(5, "<< /Type /Page >>\n");
    // The tail starts before the last object, so an object's offset must also come out right when
    // it is written there.
    device.beginTail();
    pdf.object(6, "<< /Font >>\n");
    pdf.crossReferences();
    device.endTail();

    EXPECT_FALSE(device.failed());
    const std::string result = written.toStdString();
    EXPECT_NE(result.find("2 0 obj\n<< /ca 1 >>\nendobj\n3 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 640\n"
                          "/Height 480\n/BitsPerComponent 8\n/ColorSpace /DeviceGray\n/Length 4 0 R\n"
                          "/Filter /DCTDecode\n>>\nstream\n" + picture.jpeg + "\nendstream\nendobj\n4 0 obj\n5004\nendobj\n"),
              std::string::npos);
    EXPECT_EQ(result.find("one pixel"), std::string::npos);
    EXPECT_TRUE(crossReferencesHold(result));
}

TEST(PictureInsertingDeviceTest, WhatDoesNotReadAsTheStandInFailsThePDFAndChangesNothing) {
    // Each case breaks one thing: a width of 2, a length that refers to object 9 while object 4
    // follows, an extra object 5, or no image. Writing nothing between the two calls is different
    // and does not count as failure, as the test above shows.
    const std::vector<std::pair<const char*, std::string>> unexpected{
        {"another size", "3 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 2\n/Height 1\n/Length 4 0 R\n>>\nstream\nx"
                         "\nendstream\nendobj\n4 0 obj\n1\nendobj\n"},
        {"a length elsewhere", "3 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n/Length 9 0 R\n>>\n"
                               "stream\nx\nendstream\nendobj\n4 0 obj\n1\nendobj\n"},
        {"something written after it", "3 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 1\n/Height 1\n/Length 4 0 R\n"
                                       ">>\nstream\nx\nendstream\nendobj\n4 0 obj\n1\nendobj\n5 0 obj\n<<>>\nendobj\n"},
        {"no image at all", "3 0 obj\n<< /Type /Pattern >>\nendobj\n"},
    };
    for (const auto& [name, objects] : unexpected) {
        QByteArray written;
        QBuffer output(&written);
        output.open(QIODevice::WriteOnly);
        PictureInsertingDevice device(output);
        const PassedPicture picture{"\xFF\xD8\xFF\xD9", 8, 8, 3};
        device.beginPicture(picture);
        device.write(objects.data(), static_cast<qint64>(objects.size()));
        device.endPicture();
        EXPECT_TRUE(device.failed()) << name;
        // Even after a failure the writer's bytes must all arrive, in order and unaltered.
        EXPECT_EQ(written.toStdString(), objects) << name;
    }
}

} // namespace
} // namespace ostrel
