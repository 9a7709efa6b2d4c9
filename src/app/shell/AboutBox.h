#pragma once

#include <QDialog>

#include <memory>

namespace ostrel::AboutBox {

// What the program is, in a sentence.
inline constexpr const char* description =
    "A clipboard history, a file converter and a memory check that live in your tray.";

// The about box: titled "About Ostrel", with the program's icon, its name and version (the
// application's version, which the build gives), its description and a Close button; wide enough for
// its title and its text, which wraps rather than being cut.
std::unique_ptr<QDialog> make();

// Shows the about box, or brings the one that is open to the front; it goes when it is closed.
void show();

} // namespace ostrel::AboutBox
