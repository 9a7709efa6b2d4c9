/*
 * Checks the label that describe() makes from a command line and the folder that projectFolder()
 * finds in a path. Both are given plain text, so none of the paths has to exist. A label is what
 * runs, sometimes with one short argument, and then the project's folder after a middle dot. Where
 * nothing suitable is found, there is no value rather than an empty string.
 */
#include "memory/SystemMemory.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SystemMemoryDescribeTest, CommandLineLabels) {
    // One folder at the longest length still shown and one just over it: with 41 characters the
    // label keeps "tool" but loses the folder.
    const std::string folder40(40, 'p');
    const std::string folder41(41, 'p');
    // The argument has a limit of its own: 20 characters are shown, and 21 drop the argument whole
    // rather than cut it.
    const std::string argument20 = "abcdefghijklmnopqrst";
    const std::string argument21 = argument20 + "u";
    // 20 characters as a reader sees them, but 21 code points and 26 bytes, because the second é
    // is an e with a combining accent. Counting either of those would drop the argument.
    const std::string accented20 = "\xC3\xA9" + std::string(17, 'x') + "e\xCC\x81\xF0\x9F\x91\x8D"; // é, 17 x, é, 👍
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> label;
    };
    // With nested node_modules the innermost names the tool and the outermost the project, hence
    // "c · a". An argument holding a slash, such as config/prod.json, is not added. A number is
    // passed over when the option before it takes it, but --port=8080 already has its value, so
    // the 42 after it is the label.
    const std::vector<Case> cases{
        {{"--max-old-space-size=4096", "/Users/ann/work/shop/node_modules/next/dist/bin/next", "dev"}, "next dev · shop"},
        {{"/Users/ann/app/node_modules/vite/bin/index.js"}, "vite · app"},
        {{"/Users/ann/work/a/node_modules/b/node_modules/c/index.js"}, "c · a"},
        {{"/srv/x/vendor/y/node_modules/z/cli.js"}, "z · y"},
        {{"-m", "devserver", "8000"}, "devserver 8000"},
        {{"/Users/ann/proj/.venv/bin/uvicorn", "main:app", "--reload"}, "uvicorn main:app · proj"},
        {{"/Users/ann/site/vendor/bundle/ruby/3.2.0/bin/rails", "server"}, "rails server · site"},
        {{"/Users/ann/.npm/_npx/1a2b/node_modules/.bin/create-app", "demo"}, "create-app demo"},
        {{"/usr/local/lib/node_modules/npm/bin/npm-cli.js", "install"}, "npm-cli.js install"},
        {{"/srv/site/server.js", "config/prod.json"}, "server.js"},
        {{"/srv/site/worker.js", argument21}, "worker.js"},
        {{"/srv/site/worker.js", argument20}, "worker.js " + argument20},
        {{"/srv/site/worker.js", accented20}, "worker.js " + accented20},
        {{"/Users/ann/.config/node_modules/x/cli.js"}, "x"},
        {{"node_modules/tool/cli.js"}, "tool"},
        {{"/srv/" + folder41 + "/node_modules/tool/cli.js"}, "tool"},
        {{"/srv/" + folder40 + "/node_modules/tool/cli.js"}, "tool · " + folder40},
        {{"/srv/app/node_modules/main.js"}, "main.js · app"},
        {{"/srv/app/server.js", "--port", "80"}, "server.js"},
        {{"--inspect", "--port"}, std::nullopt},
        {{}, std::nullopt},
        // The numbers options take are theirs, not what runs.
        {{"-displayfd", "3"}, std::nullopt},
        {{":99", "-displayfd", "3"}, ":99"},
        {{"--print-pid", "4", "--port", "8080", "/srv/app/serve.py"}, "serve.py"},
        {{"--port=8080", "42"}, "42"},
        {{"-jobs", "4", "-m", "devserver", "8000"}, "devserver 8000"},
        // Nothing that would run over lines, or be empty: the program's name stands instead.
        {{"-c", "import time\nwhile True:\n    time.sleep(1)"}, std::nullopt},
        {{"-c", "print(1)\u2028print(2)"}, std::nullopt},
        {{"", "serve.py"}, std::nullopt},
        {{"/srv/app/"}, "app"},
        {{"/srv/app/serve.py", "two\nlines"}, "serve.py"},
        {{"/srv/app/serve.py", "tab\there"}, "serve.py"},
        {{"/srv/app/serve.py", ""}, "serve.py"},
    };
    for (const auto& c : cases) {
        const auto label = SystemMemory::describe(c.arguments);
        // front() on an empty vector is undefined, so the case without arguments needs its own
        // text.
        EXPECT_EQ(label, c.label) << (c.arguments.empty() ? "no arguments" : c.arguments.front());
    }
}

TEST(SystemMemoryDescribeTest, ProjectFolders) {
    // The folder is the one just before the first marker, such as proj before .venv. There is none
    // when that folder starts with a dot, or when .npm or _npx stands higher up, even though x
    // comes right before node_modules there.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"/home/ann/shop/node_modules/.bin/next", "shop"},
        {"/home/ann/proj/.venv/bin/python", "proj"},
        {"/home/ann/proj/venv/bin/python", "proj"},
        {"/home/ann/site/vendor/bin/rake", "site"},
        {"node_modules/x/venv/y", "x"}, // node_modules is the first piece, so venv decides
        {"/home/ann/.hidden/venv/bin/python", std::nullopt},
        {"/home/ann/.npm/x/node_modules/y", std::nullopt},
        {"/tmp/_npx/x/node_modules/y", std::nullopt},
        {"/usr/lib/node_modules/npm/bin/npm-cli.js", std::nullopt},
        {"/usr/bin/python3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(SystemMemory::projectFolder(path), folder) << path;
}

} // namespace
} // namespace ostrel
