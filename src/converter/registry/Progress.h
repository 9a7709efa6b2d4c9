#pragma once

#include <functional>

namespace ostrel {

// Reports how far a run is: `done` units of `total` (input files, or pages for PDF pages), with a
// fractional part while a unit is under way. It is called from the conversion's threads, sometimes
// from several at once, so whatever it does must be safe from any thread.
using ProgressCallback = std::function<void(double done, int total)>;

// Reports how much of one file is done, 0…1. Safe to call from any thread, any number of times, and
// after the step that received it has returned.
using FractionCallback = std::function<void(double fraction)>;

} // namespace ostrel
