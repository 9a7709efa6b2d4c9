#include "combine/PDFDocumentWriter.h"

#include "vocabulary/ConversionError.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <list>

namespace ostrel {

namespace {

ConversionError pdfFailed() { return ConversionError::encodingFailed("PDF"); }

std::size_t area(const PDFPageImage& image) {
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

bool consistent(const PDFPageImage& image, PageSize size) {
    if (image.width < 1 || image.height < 1) return false;
    if (image.components != 1 && image.components != 3) return false;
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) || !(size.height > 0)) {
        return false;
    }
    if (image.encoding == PDFPageImage::Encoding::jpeg) return !image.data.empty() && image.alpha.empty();
    return image.data.size() == area(image) * static_cast<std::size_t>(image.components) &&
           (image.alpha.empty() || image.alpha.size() == area(image));
}

// True when `profile` is an ICC profile of the colour space a PDF expects for that many components.
bool fitsComponents(const Bytes& profile, int components) {
    constexpr std::size_t headerSize = 128;
    if (profile.size() < headerSize) return false;
    const std::string space(profile.begin() + 16, profile.begin() + 20);
    return components == 1 ? space == "GRAY" : space == "RGB ";
}

// A number as the document writes it: at most four decimals, trailing zeros dropped.
QPDFObjectHandle number(double value) { return QPDFObjectHandle::newReal(value, 4, true); }

} // namespace

struct PDFDocumentWriter::Document {
    QPDF pdf;
    int pages = 0;
    bool finished = false;
    // The bytes the streams read from; the document refers to them without copying.
    std::list<Bytes> held;

    std::shared_ptr<Buffer> hold(Bytes bytes) {
        held.push_back(std::move(bytes));
        return std::make_shared<Buffer>(held.back().data(), held.back().size());
    }

    // The colour space of samples with `components` components: ICC-based on `profile` when it fits
    // them, the device space otherwise.
    QPDFObjectHandle colourSpace(int components, Bytes profile) {
        const char* device = components == 1 ? "/DeviceGray" : "/DeviceRGB";
        if (!fitsComponents(profile, components)) return QPDFObjectHandle::newName(device);
        QPDFObjectHandle icc = pdf.newStream();
        icc.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
        icc.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName(device));
        icc.replaceStreamData(hold(std::move(profile)), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), icc});
    }

    QPDFObjectHandle imageStream(int width, int height, QPDFObjectHandle space, Bytes bytes, bool dct) {
        QPDFObjectHandle stream = pdf.newStream();
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
        dict.replaceKey("/ColorSpace", space);
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        stream.replaceStreamData(hold(std::move(bytes)),
                                 dct ? QPDFObjectHandle::newName("/DCTDecode") : QPDFObjectHandle::newNull(),
                                 QPDFObjectHandle::newNull());
        return stream;
    }
};

PDFDocumentWriter::PDFDocumentWriter(const std::string& title, const std::string& creator) {
    try {
        document_ = std::make_unique<Document>();
        QPDF& pdf = document_->pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
        info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    } catch (const std::exception&) {
        throw pdfFailed();
    }
}

PDFDocumentWriter::~PDFDocumentWriter() = default;

void PDFDocumentWriter::addPage(PDFPageImage image, PageSize size) {
    if (!document_ || document_->finished || !consistent(image, size)) throw pdfFailed();
    try {
        Document& doc = *document_;
        const bool dct = image.encoding == PDFPageImage::Encoding::jpeg;
        QPDFObjectHandle space = doc.colourSpace(image.components, std::move(image.colourProfile));
        QPDFObjectHandle picture = doc.imageStream(image.width, image.height, space, std::move(image.data), dct);
        if (!image.alpha.empty()) {
            QPDFObjectHandle mask = doc.imageStream(image.width, image.height, QPDFObjectHandle::newName("/DeviceGray"),
                                                    std::move(image.alpha), false);
            picture.getDict().replaceKey("/SMask", mask);
        }

        const std::string width = number(size.width).unparse();
        const std::string height = number(size.height).unparse();
        const std::string drawing = "q\n" + width + " 0 0 " + height + " 0 0 cm\n/Im0 Do\nQ\n";
        QPDFObjectHandle contents = doc.pdf.newStream(drawing);

        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", picture);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);

        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0),
                                                                 QPDFObjectHandle::newInteger(0),
                                                                 number(size.width), number(size.height)}));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", contents);
        QPDFPageDocumentHelper(doc.pdf).addPage(QPDFPageObjectHelper(doc.pdf.makeIndirectObject(page)), false);
        ++doc.pages;
    } catch (const ConversionError&) {
        throw;
    } catch (const std::exception&) {
        throw pdfFailed();
    }
}

int PDFDocumentWriter::pageCount() const { return document_ ? document_->pages : 0; }

Bytes PDFDocumentWriter::finish() {
    if (!document_ || document_->finished || document_->pages == 0) throw pdfFailed();
    document_->finished = true;
    try {
        QPDFWriter writer(document_->pdf);
        writer.setOutputMemory();
        // Streams without a filter (pixels, drawings) are compressed; the JPEG streams are left as they are.
        writer.setCompressStreams(true);
        writer.setDecodeLevel(qpdf_dl_none);
        // Soft masks need 1.4; ICC profiles of version 4 need 1.7 for readers to take them.
        writer.setMinimumPDFVersion("1.7");
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        const unsigned char* begin = buffer->getBuffer();
        Bytes bytes(begin, begin + buffer->getSize());
        document_.reset();
        return bytes;
    } catch (const std::exception&) {
        throw pdfFailed();
    }
}

} // namespace ostrel
