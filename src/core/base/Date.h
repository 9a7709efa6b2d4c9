#pragma once

#include <chrono>

namespace ostrel {

// A point in time as seconds since 1970 in floating point, the form the history stores.
using Seconds = std::chrono::duration<double>;
using Date = std::chrono::time_point<std::chrono::system_clock, Seconds>;

inline Date dateFromSeconds(double secondsSince1970) { return Date(Seconds(secondsSince1970)); }

inline double secondsSince1970(Date date) { return date.time_since_epoch().count(); }

inline Date now() { return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now()); }

} // namespace ostrel
