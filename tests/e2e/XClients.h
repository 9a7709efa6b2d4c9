#pragma once

// The X clients the end-to-end tests drive the desktop with (xdotool, xwininfo), run to their end.

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::test {

// Runs an X client and gives its standard output; empty when it fails or takes longer than 10 s.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// A window's rectangle on the screen, as xdotool tells it.
inline std::optional<QRect> geometryOf(const QString& window) {
    const QString text = run("xdotool", {"getwindowgeometry", window});
    const auto position = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(text);
    const auto size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(text);
    if (!position.hasMatch() || !size.hasMatch()) return std::nullopt;
    return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

// The windows `xdotool search` finds with these arguments.
inline QStringList searchWindows(const QStringList& arguments) {
    return run("xdotool", QStringList{"search"} + arguments).split('\n', Qt::SkipEmptyParts);
}

// The window of process `program` that the tray of process `tray` holds: one of the program's windows
// among the descendants of the tray's visible windows; empty when there is none.
inline QString trayedWindow(qint64 tray, qint64 program) {
    QString tree;
    for (const QString& window : searchWindows({"--onlyvisible", "--pid", QString::number(tray)})) {
        tree += run("xwininfo", {"-tree", "-id", window});
    }
    for (const QString& window : searchWindows({"--pid", QString::number(program)})) {
        const QString hex = "0x" + QString::number(window.toULongLong(), 16);
        if (tree.contains(QRegularExpression("\\b" + hex + "\\b"))) return window;
    }
    return {};
}

// The visible window of process `program` titled `title` that is larger than an icon (the tray icon
// has the status panel's title); empty when there is none.
inline QString panelWindow(qint64 program, const QString& title) {
    for (const QString& window :
         searchWindows({"--onlyvisible", "--pid", QString::number(program), "--name", "^" + title + "$"})) {
        if (const auto frame = geometryOf(window); frame && frame->width() > 100 && frame->height() > 100) return window;
    }
    return {};
}

} // namespace ostrel::test
