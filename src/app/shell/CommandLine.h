#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// What a launch's command line asks for: `ostrel [FILE…] [-Setting value…]`, with --help (or -h) and
// --version (or -v). Files and setting pairs are read as LaunchFiles reads them.
namespace CommandLine {

enum class Action {
    run,     // start (or hand the files to the running Ostrel)
    help,    // print the usage and end with status 0
    version, // print the version and end with status 0
    refuse,  // print `message` on standard error and end with `status`
};

struct Request {
    Action action = Action::run;
    // With refuse: 2 for an option that is not one of ours, 1 for a file that does not exist.
    int status = 0;
    QString message{};
    // With run: the files, as URIs.
    QStringList files{};
};

// Whether the arguments (the program's name first) ask for the usage or the version, before anything
// else is looked at: the first of --help, -h, --version or -v before a "--".
Action option(const QStringList& arguments);

// The whole request: the usage or the version as `option` finds them; else, before "--", an
// argument beginning with two dashes, another single letter after one dash, or "-version" and
// "-help" is an unknown option, and a "-Setting" without its value is refused (all with status 2);
// a file (a path, or a file URI) that does not exist is refused by its name (status 1); else the files
// to run with. `currentFolder` resolves relative paths.
Request read(const QStringList& arguments, const QString& currentFolder);

// "Usage: ostrel …" and what each argument does, ending with a line break.
QString usage();
// "Ostrel <version>" and a line break.
QString version();

} // namespace CommandLine
} // namespace ostrel
