#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The argument list of a desktop file's Exec value (after the value's own escapes were read), for
// starting the program directly, without a shell: arguments are separated by blanks, a double-quoted
// part may hold blanks and the escapes \" \` \$ \\, and the field codes (%f, %U, %i, ...) are removed,
// as the program is started without files; an argument that was only a field code is dropped, and %%
// is a percent sign. Absent when a quote is not closed or nothing is left.
std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec);

} // namespace ostrel
