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

} // namespace ostrel::test
