#pragma once

#include "shortcuts/DesktopShortcutSource.h"

#include <utility>
#include <vector>

namespace ostrel::test {

// A desktop whose shortcut settings hold the given combinations.
class FakeDesktopShortcutSource final : public DesktopShortcutSource {
public:
    explicit FakeDesktopShortcutSource(std::vector<KeyChord> chords) : chords_(std::move(chords)) {}

    std::vector<KeyChord> chords() const override {
        ++reads;
        return chords_;
    }

    mutable int reads = 0;

private:
    std::vector<KeyChord> chords_;
};

} // namespace ostrel::test
