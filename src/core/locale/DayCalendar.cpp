/*
 * Does day arithmetic and day naming on one ICU calendar that fixes the locale and time zone.
 * startOfDay is the base: isSameDay and daysBetween reduce their dates with it first. These
 * methods are const yet move the shared calendar, so each sets the time it needs before reading
 * anything. The two name formatters are made on first use and kept, each with this calendar's
 * zone.
 */
#include "locale/DayCalendar.h"

#include <unicode/dtptngen.h>
#include <unicode/timezone.h>

#include <cmath>
#include <stdexcept>

namespace ostrel {

namespace {

UDate toUDate(Date date) { return secondsSince1970(date) * 1000.0; }
Date fromUDate(UDate milliseconds) { return dateFromSeconds(milliseconds / 1000.0); }

// ICU's createInstance adopts the zone, even when it fails, so callers pass a fresh pointer and
// must not delete it.
std::unique_ptr<icu::Calendar> makeCalendar(icu::TimeZone* zone, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status) || !calendar) throw std::runtime_error("ICU could not make a calendar");
    // A midnight that the clock skips starts the day at the first wall time after it.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // When clocks go back across midnight, a wall time occurs twice; the earlier instant is the
    // one that begins the day.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

} // namespace

DayCalendar DayCalendar::current() {
    const icu::Locale locale = icu::Locale::getDefault();
    // Detected afresh, so that a change of the system's zone is seen from the next call on.
    return DayCalendar(locale, makeCalendar(icu::TimeZone::detectHostTimeZone(), locale));
}

DayCalendar::DayCalendar(const std::string& localeID, const std::string& timeZoneID)
    : DayCalendar(icu::Locale(localeID.c_str()),
                  makeCalendar(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneID)),
                               icu::Locale(localeID.c_str()))) {}

DayCalendar::DayCalendar(icu::Locale locale, std::unique_ptr<icu::Calendar> calendar)
    : locale_(std::move(locale)), calendar_(std::move(calendar)) {}

DayCalendar::DayCalendar(const DayCalendar& other)
    : locale_(other.locale_), calendar_(other.calendar_->clone()) {}

DayCalendar& DayCalendar::operator=(const DayCalendar& other) {
    if (this != &other) {
        locale_ = other.locale_;
        calendar_.reset(other.calendar_->clone());
        // The kept formatters still carry the old locale and zone, so they are dropped and made
        // again at the next use.
        weekdayFormat_.reset();
        weekdayDayMonthFormat_.reset();
    }
    return *this;
}

DayCalendar::~DayCalendar() = default;

// Reads year and day of year, then rebuilds the instant from these two alone: 9 December 2024,
// 15:30 gives 2024 and 344, which resolve to that day's midnight. If ICU fails, the date comes
// back unchanged.
Date DayCalendar::startOfDay(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(toUDate(date), status);
    const int year = calendar_->get(UCAL_EXTENDED_YEAR, status);
    const int dayOfYear = calendar_->get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status)) return date;
    // Without this the old hour, minute and other fields would stay set and the result would not
    // be the start of the day.
    calendar_->clear();
    calendar_->set(UCAL_EXTENDED_YEAR, year);
    calendar_->set(UCAL_DAY_OF_YEAR, dayOfYear);
    const UDate start = calendar_->getTime(status);
    if (U_FAILURE(status)) return date;
    return fromUDate(start);
}

bool DayCalendar::isSameDay(Date a, Date b) const { return startOfDay(a) == startOfDay(b); }

std::optional<int> DayCalendar::daysBetween(Date from, Date to) const {
    // Reducing both ends first makes 23:50 to 00:10 the next day count as 1, though only 20
    // minutes lie between.
    const Date start = startOfDay(from);
    const Date end = startOfDay(to);
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(toUDate(start), status);
    // fieldDifference counts whole days from the calendar's time up to the target, moving the calendar.
    const int days = calendar_->fieldDifference(toUDate(end), UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    return days;
}

std::string DayCalendar::format(std::unique_ptr<icu::SimpleDateFormat>& slot, const char* skeleton, Date date) const {
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale_, status));
        if (U_FAILURE(status)) return {};
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_FAILURE(status)) return {};
        auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale_, status);
        if (U_FAILURE(status)) return {};
        // Gives the formatter this object's time zone; it would otherwise use ICU's default zone.
        formatter->setCalendar(*calendar_);
        // Stored only when every step succeeded, so after a failure, which yields an empty string,
        // the next call tries again.
        slot = std::move(formatter);
    }
    icu::UnicodeString text;
    slot->format(toUDate(date), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string DayCalendar::weekdayName(Date date) const { return format(weekdayFormat_, "EEEE", date); }

std::string DayCalendar::weekdayDayMonth(Date date) const {
    return format(weekdayDayMonthFormat_, "EEEEdMMMM", date);
}

} // namespace ostrel
