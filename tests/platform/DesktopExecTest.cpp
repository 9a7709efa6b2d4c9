/*
 * Checks the splitting of an Exec line into arguments and the writing of arguments back into such
 * a line. desktopExecText must undo desktopExecArguments, quoting included. desktopStringValue is
 * a separate layer: the escapes of string values in the file.
 */
#include "xdg/DesktopExec.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Arguments = std::optional<std::vector<std::string>>;

// A field code outside quotes expands to nothing. As a word of its own it leaves no argument, but
// --name=%c still leaves --name=, and a quoted empty string stays as an empty argument. An
// unclosed quote gives no list at all, and neither does a line with no program left, such as %U
// alone.
TEST(DesktopExecTest, ArgumentLists) {
    const std::vector<std::pair<std::string, Arguments>> cases{
        {"firefox-esr %u", Arguments{{"firefox-esr"}}},
        {"/usr/bin/code --unity-launch %F", Arguments{{"/usr/bin/code", "--unity-launch"}}},
        {"  gimp-2.10   %U  ", Arguments{{"gimp-2.10"}}},
        {"\"/opt/My App/app\" --name=%c %k", Arguments{{"/opt/My App/app", "--name="}}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\`x\\` \\\\ done\"", Arguments{{"sh", "-c", "echo \"hi\" $HOME `x` \\ done"}}},
        {"app --ratio 100%%", Arguments{{"app", "--ratio", "100%"}}},
        {"app \"\" %i", Arguments{{"app", ""}}},
        {"app \"%u\"", Arguments{{"app", "%u"}}}, // quoted, a percent sign is only text
        {"\"/opt/100%% sure/app\" --x", Arguments{{"/opt/100% sure/app", "--x"}}}, // %% is one, quoted too
        {"app --x=\"a b\"c", Arguments{{"app", "--x=a bc"}}},
        {"env GDK_BACKEND=x11 /usr/bin/tool %f", Arguments{{"env", "GDK_BACKEND=x11", "/usr/bin/tool"}}},
        {"app \"unclosed", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exec, arguments] : cases) EXPECT_EQ(desktopExecArguments(exec), arguments) << exec;
}

// Here %f and %U are literal text that must not come back as field codes. The list of one empty
// string must differ from an empty line, which has no arguments to give.
TEST(DesktopExecTest, WrittenArgumentsReadBackUnchanged) {
    const std::vector<std::vector<std::string>> cases{
        {"/usr/bin/ostrel"},
        {"/home/a b/My \"Apps\"/ostrel", "--flag"},
        {"/tmp/$HOME/`id`/back\\slash/100%/%f %U %%"},
        {"/opt/tab\there/new\nline"},
        {" leading and trailing "},
        {""},
    };
    for (const auto& arguments : cases) {
        const std::string text = desktopExecText(arguments);
        EXPECT_EQ(desktopExecArguments(text), arguments) << text;
    }
}

// Only spaces at the ends are escaped; the one inside "plain text" stays.
TEST(DesktopExecTest, StringValuesEscapeWhatTheFileWouldOtherwiseLose) {
    EXPECT_EQ(desktopStringValue("plain text"), "plain text");
    EXPECT_EQ(desktopStringValue("a\\b"), "a\\\\b");
    EXPECT_EQ(desktopStringValue("one\ntwo\tthree\r"), "one\\ntwo\\tthree\\r");
    EXPECT_EQ(desktopStringValue(" padded "), "\\spadded\\s");
}

} // namespace
} // namespace ostrel
