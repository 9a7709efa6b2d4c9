/*
 * Turns a launch's arguments into one decision: run, print a text, or refuse. read() asks option()
 * first, then checks the arguments before "--", then lets launchFileURIs collect the files and
 * checks that the local ones exist. The walks here and in launchFileURIs must step over setting
 * values in the same way, or a value would be read as an option or a file.
 */
#include "shell/CommandLine.h"

#include "shell/LaunchFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace ostrel::CommandLine {

namespace {

bool isShortOption(const QString& argument) { return argument == QStringLiteral("-h") || argument == QStringLiteral("-v"); }

// A lone "-" is too short to count, and "--x" is excluded by its second character. "-x" does count
// here and is turned down later by badSettingPair.
bool isSettingPair(const QString& argument) {
    return argument.size() >= 2 && argument[0] == u'-' && argument[1] != u'-' && !isShortOption(argument);
}

// Why a "-Key value" pair is not one: a single letter is a short option, and "-version" or "-help" are
// the long options written with one dash; none is a setting's name. A pair also needs its value.
std::optional<QString> badSettingPair(const QStringList& arguments, qsizetype at) {
    const QString& argument = arguments[at];
    const QString key = argument.mid(1);
    if (key.size() == 1 || key == QStringLiteral("version") || key == QStringLiteral("help")) {
        return QStringLiteral("unknown option %1 (see ostrel --help)").arg(argument);
    }
    // The bounds test comes first so that the lookup after it stays inside the list. Only "--" is
    // barred as a value: "-retentionDays -5" passes, "-retentionDays --" does not.
    if (at + 1 >= arguments.size() || arguments[at + 1] == QStringLiteral("--")) {
        return QStringLiteral("the setting %1 needs a value (see ostrel --help)").arg(argument);
    }
    return std::nullopt;
}

} // namespace

Action option(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) break;
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) return Action::help;
        if (argument == QStringLiteral("--version") || argument == QStringLiteral("-v")) return Action::version;
        // A setting's value is never an option.
        if (isSettingPair(argument)) ++i;
    }
    return Action::run;
}

Request read(const QStringList& arguments, const QString& currentFolder) {
    // Runs before the checks below, so "ostrel --bogus --help" prints the usage instead of
    // refusing --bogus.
    if (const Action asked = option(arguments); asked != Action::run) return Request{.action = asked};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) break;
        if (argument.startsWith(QStringLiteral("--"))) {
            return Request{.action = Action::refuse,
                           .status = 2,
                           .message = QStringLiteral("unknown option %1 (see ostrel --help)").arg(argument)};
        }
        if (!isSettingPair(argument)) continue;
        if (auto problem = badSettingPair(arguments, i)) {
            return Request{.action = Action::refuse, .status = 2, .message = std::move(*problem)};
        }
        // Steps over the value, so with "-Key --odd" the second word is not refused as an unknown
        // option.
        ++i;
    }
    Request request;
    request.files = launchFileURIs(arguments, currentFolder);
    for (const QString& uri : request.files) {
        const QUrl url(uri);
        if (!url.isLocalFile()) continue; // not a file of this computer: the receiver says so
        const QString path = url.toLocalFile();
        // A folder passes too, as exists() does not ask for a regular file. The first missing path
        // refuses the whole launch, even if the other files are there.
        if (!QFileInfo::exists(path)) {
            return Request{.action = Action::refuse, .status = 1, .message = QStringLiteral("no such file: %1").arg(path)};
        }
    }
    return request;
}

QString usage() {
    return QStringLiteral(
        "Usage: ostrel [FILE...] [-Setting value...]\n"
        "Ostrel lives in the system tray: a clipboard history, a file converter and a memory check.\n"
        "\n"
        "  FILE...          convert these files: they open in the status panel under the tray icon\n"
        "                   (paths or file:// URIs; everything after -- is a file)\n"
        "  -Setting value   a setting for this run only, e.g. -retentionDays 14 or -OstrelAppearance dark\n"
        "  -h, --help       print this help and exit\n"
        "  -v, --version    print the version and exit\n"
        "\n"
        "Only one Ostrel runs at a time: a second launch hands its files to the one running, and\n"
        "without files opens its status panel.\n");
}

QString version() { return QStringLiteral("Ostrel %1\n").arg(QCoreApplication::applicationVersion()); }

} // namespace ostrel::CommandLine
