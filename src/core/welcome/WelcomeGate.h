#pragma once

// Whether the welcome window opens by itself at launch: only for a user who has neither been welcomed
// nor asked for the permission under the older setting.
namespace ostrel::WelcomeGate {

constexpr bool shouldShow(bool welcomed, bool askedAccessibility) { return !welcomed && !askedAccessibility; }

} // namespace ostrel::WelcomeGate
