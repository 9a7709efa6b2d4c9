#pragma once

#include "base/Date.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// Days as the user's calendar sees them: where a day starts, how many days lie between two dates,
// and the names of days, in one locale and one time zone. Start of day is the first instant of the
// day, so a day whose midnight is skipped by a clock change starts at the first hour that exists.
// A value; copies are independent. Not safe to share between threads.
class DayCalendar {
public:
    // The calendar of ICU's default locale (from LC_ALL, LC_MESSAGES or LANG) and the system's time
    // zone (TZ, else /etc/localtime) as it is at the call.
    static DayCalendar current();

    // A calendar for an ICU locale id ("en_GB", "de_DE") and a time zone id ("Europe/Berlin"). An
    // unknown zone id reads as GMT, ICU's rule.
    DayCalendar(const std::string& localeID, const std::string& timeZoneID);

    DayCalendar(const DayCalendar& other);
    DayCalendar& operator=(const DayCalendar& other);
    DayCalendar(DayCalendar&&) noexcept = default;
    DayCalendar& operator=(DayCalendar&&) noexcept = default;
    ~DayCalendar();

    // The first instant of the day that holds `date`.
    Date startOfDay(Date date) const;

    // True when both dates fall on the same day.
    bool isSameDay(Date a, Date b) const;

    // The number of whole days from `from` to `to` (negative when `to` is earlier); absent when the
    // calendar cannot count them. Across a clock change a day of 23 or 25 hours counts as one.
    std::optional<int> daysBetween(Date from, Date to) const;

    // The full name of the day's weekday ("Saturday").
    std::string weekdayName(Date date) const;

    // The full weekday name, the day of the month and the full month name in the order and
    // punctuation of the locale ("Monday, 9 December" in en_GB, "Monday, December 9" in en_US).
    std::string weekdayDayMonth(Date date) const;

    const icu::Locale& locale() const { return locale_; }

private:
    DayCalendar(icu::Locale locale, std::unique_ptr<icu::Calendar> calendar);

    // Formats with the locale's best pattern for the skeleton, made once per calendar and kept in `slot`.
    std::string format(std::unique_ptr<icu::SimpleDateFormat>& slot, const char* skeleton, Date date) const;

    icu::Locale locale_;
    std::unique_ptr<icu::Calendar> calendar_;
    mutable std::unique_ptr<icu::SimpleDateFormat> weekdayFormat_;
    mutable std::unique_ptr<icu::SimpleDateFormat> weekdayDayMonthFormat_;
};

} // namespace ostrel
