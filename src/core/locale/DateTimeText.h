#pragma once

#include "base/Date.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <memory>
#include <string>

namespace ostrel {

// A point in time written for people, date and time together, in one locale and time zone: the
// locale's medium (abbreviated) date and its short time, "9 Dec 2024, 12:00" in en_GB. A value;
// copies are independent. Not safe to share between threads.
class DateTimeText {
public:
    // The default locale of ICU (from LC_ALL, LC_MESSAGES or LANG) and the system's time zone.
    static DateTimeText current();

    // An ICU locale id ("en_GB") and a time zone id ("Europe/Berlin"; an unknown id reads as GMT).
    DateTimeText(const std::string& localeID, const std::string& timeZoneID);

    DateTimeText(const DateTimeText& other);
    DateTimeText& operator=(const DateTimeText& other);
    DateTimeText(DateTimeText&&) noexcept = default;
    DateTimeText& operator=(DateTimeText&&) noexcept = default;
    ~DateTimeText();

    std::string dateAndTime(Date date) const;

    const icu::Locale& locale() const { return locale_; }

private:
    DateTimeText(icu::Locale locale, icu::TimeZone* zone);

    icu::Locale locale_;
    std::unique_ptr<icu::DateFormat> format_;
};

} // namespace ostrel
