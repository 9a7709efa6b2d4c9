/*
 * Holds one ICU date formatter per object and turns dates into UTF-8 text with it. Both current()
 * and the constructor from ids end in the private constructor, which takes over the raw time zone
 * pointer. Copying clones the formatter, so two objects don't share one.
 */
#include "locale/DateTimeText.h"

#include <unicode/timezone.h>

#include <stdexcept>

namespace ostrel {

DateTimeText DateTimeText::current() {
    return DateTimeText(icu::Locale::getDefault(), icu::TimeZone::detectHostTimeZone());
}

DateTimeText::DateTimeText(const std::string& localeID, const std::string& timeZoneID)
    : DateTimeText(icu::Locale(localeID.c_str()), icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneID))) {}

DateTimeText::DateTimeText(icu::Locale locale, icu::TimeZone* zone) : locale_(std::move(locale)) {
    // Owned before anything can throw, so the zone is freed on failure; adoptTimeZone later takes
    // it over.
    std::unique_ptr<icu::TimeZone> owned(zone);
    format_.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale_));
    if (!format_) throw std::runtime_error("ICU could not make a date format");
    if (owned) format_->adoptTimeZone(owned.release());
}

DateTimeText::DateTimeText(const DateTimeText& other)
    : locale_(other.locale_), format_(other.format_->clone()) {}

DateTimeText& DateTimeText::operator=(const DateTimeText& other) {
    if (this != &other) {
        locale_ = other.locale_;
        format_.reset(other.format_->clone());
    }
    return *this;
}

DateTimeText::~DateTimeText() = default;

std::string DateTimeText::dateAndTime(Date date) const {
    icu::UnicodeString text;
    // ICU counts milliseconds since 1970, so 1.5 seconds becomes 1500.
    format_->format(secondsSince1970(date) * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace ostrel
