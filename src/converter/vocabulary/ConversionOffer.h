#pragma once

#include "vocabulary/Conversion.h"
#include "vocabulary/OfferGroup.h"

#include <optional>
#include <string>

namespace ostrel {

// One choice shown to the user. Its identity in a list is its conversion.
struct ConversionOffer {
    Conversion conversion;
    OfferGroup group;
    std::string title;                // the button text: "JPG", "5 MB", "One PDF", …
    std::optional<std::string> note;  // a line shown with it, absent for most offers

    ConversionOffer(Conversion conversion_, OfferGroup group_, std::string title_,
                    std::optional<std::string> note_ = std::nullopt)
        : conversion(conversion_), group(group_), title(std::move(title_)), note(std::move(note_)),
          usesQuality_(conversionUsesQuality(conversion_)) {}

    const Conversion& id() const { return conversion; }

    // True for `convert` and `pdfPages` to a lossy format (JPG, HEIC) and for `combinePDF`, unless
    // the converter found that its files take no JPG quality: the offers for which the quality
    // choice is shown.
    bool usesQuality() const { return usesQuality_; }

    // The same offer for files it carries without making any JPG of them.
    ConversionOffer withoutQuality() const {
        ConversionOffer offer = *this;
        offer.usesQuality_ = false;
        return offer;
    }

    // True for the conversions whose converters report progress within one file.
    bool reportsPartialProgress() const;

    bool operator==(const ConversionOffer&) const = default;

private:
    static bool conversionUsesQuality(const Conversion& conversion);

    bool usesQuality_;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ConversionOffer> {
    std::size_t operator()(const ostrel::ConversionOffer& offer) const noexcept {
        return ostrel::Hasher()
            .add(offer.conversion)
            .add(static_cast<int>(offer.group))
            .add(offer.title)
            .add(offer.note)
            .add(offer.usesQuality())
            .value();
    }
};
