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
// is a percent sign, quoted or not (inside quotes any other percent sign is only text). Absent when a
// quote is not closed or nothing is left.
std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec);

// The program an Exec value starts (its first argument, after `env` and its variable assignments),
// as a full path with its symbolic links resolved: found through `searchPath` ($PATH's folders,
// separated by colons) unless it names a path itself. Absent when it is no executable file.
std::optional<std::string> desktopExecProgram(std::string_view exec, std::string_view searchPath);

// The Exec value that starts exactly these arguments, before the value's own escapes: each argument
// in double quotes with " ` $ \ escaped inside, and every percent sign doubled, so nothing in an
// argument is read as a separator, a shell character or a field code.
std::string desktopExecText(const std::vector<std::string>& arguments);

// A string value as a desktop file holds it: a backslash as \\, a line break as \n, a tab as \t and a
// carriage return as \r, and a space at either end as \s; what DesktopEntry reads back as the same value.
std::string desktopStringValue(std::string_view value);

} // namespace ostrel
