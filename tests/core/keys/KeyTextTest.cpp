/*
 * Checks the text shown for keys and their modifiers. KeyText::combo joins the names of the held
 * modifiers and the key with plus signs, KeyText::modifiers gives the modifier part alone, and
 * KeyText::namedKey turns a key code into a name, or into nothing when the key prints a character.
 */
#include "keys/KeyText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// The constants keep their own names but are shown under others: command reads Ctrl, option reads
// Alt and control reads Super.
constexpr KeyModifiers cmd = KeyModifiers::command();
constexpr KeyModifiers opt = KeyModifiers::option();
constexpr KeyModifiers ctl = KeyModifiers::control();
constexpr KeyModifiers sft = KeyModifiers::shift();

TEST(KeyTextTest, CombinationsUseLinuxNamesInOneOrder) {
    struct Case {
        KeyModifiers held;
        std::string key;
        std::string expected;
    };
    // An empty key adds no trailing plus sign, and with no modifiers either the text is empty.
    const std::vector<Case> cases{
        {KeyModifiers::none(), std::string(KeyText::enter), "Enter"},
        {cmd, "1", "Ctrl+1"},
        {opt, std::string(KeyText::enter), "Alt+Enter"},
        {cmd, std::string(KeyText::enter), "Ctrl+Enter"},
        {cmd, std::string(KeyText::backspace), "Ctrl+Backspace"},
        {sft | cmd, std::string(KeyText::backspace), "Ctrl+Shift+Backspace"},
        // Whatever order the bits are given in, the text reads Ctrl, Alt, Shift, Super.
        {ctl | sft | opt | cmd, "V", "Ctrl+Alt+Shift+Super+V"},
        {ctl | opt, "T", "Alt+Super+T"},
        {ctl, std::string(KeyText::space), "Super+Space"},
        // A modifier alone is its name.
        {cmd, "", "Ctrl"},
        {cmd | sft, "", "Ctrl+Shift"},
        {KeyModifiers::none(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyText::combo(c.held, c.key), c.expected) << c.expected;
    }
    EXPECT_EQ(KeyText::modifiers(ctl), "Super");
    EXPECT_EQ(KeyText::modifiers(opt | cmd), "Ctrl+Alt");
}

TEST(KeyTextTest, KeysThatPrintNothingHaveTheirNames) {
    // Codes 36 and 76 share the name Enter, so a name can't be turned back into one code.
    const std::vector<std::pair<std::int64_t, std::string>> named{
        {36, "Enter"}, {76, "Enter"}, {51, "Backspace"}, {117, "Delete"}, {53, "Esc"},  {48, "Tab"},
        {49, "Space"}, {126, "Up"},   {125, "Down"},     {123, "Left"},   {124, "Right"}, {122, "F1"},
        {111, "F12"},  {114, "Insert"},
    };
    for (const auto& [code, name] : named) {
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(KeyText::namedKey(code)) << code;
        EXPECT_EQ(*KeyText::namedKey(code), name) << code;
    }
    // Letters and digits are named by the character they print, which depends on the layout.
    for (std::int64_t code : {0, 9, 18, 29, 45}) EXPECT_FALSE(KeyText::namedKey(code)) << code;
}

} // namespace
} // namespace ostrel
