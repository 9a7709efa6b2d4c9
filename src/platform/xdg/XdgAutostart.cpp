#include "xdg/XdgAutostart.h"

#include "base/FileBytes.h"
#include "xdg/DesktopEntry.h"
#include "xdg/DesktopExec.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <system_error>

namespace ostrel {
namespace {

// An autostart entry is a few lines; anything much larger is not ours to read.
constexpr std::size_t largestEntry = 64 * 1024;

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace

std::filesystem::path XdgAutostart::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/autostart";
}

XdgAutostart::XdgAutostart(std::filesystem::path folder, std::filesystem::path program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

std::vector<std::string> XdgAutostart::command(const std::filesystem::path& program) {
    // GLib, which starts the autostart entries of GNOME and Cinnamon, refuses an entry whose program
    // it cannot find on the Exec line as written, before a written %% becomes %: a program whose path
    // has a percent sign is started through the shell, which gets the path as an argument.
    if (program.string().find('%') != std::string::npos) return {"/bin/sh", "-c", "exec \"$0\"", program.string()};
    return {program.string()};
}

std::string XdgAutostart::entryText(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ostrel\n"
           "Comment=Clipboard history, file converter and memory check\n"
           "Exec=" +
           desktopStringValue(desktopExecText(command(program))) +
           "\n"
           "Icon=org.ostrel.Ostrel\n"
           "Terminal=false\n";
}

bool XdgAutostart::isEnabled() const {
    // Only a regular file counts, and it is opened without waiting: a pipe at the entry's place would
    // otherwise hold the settings window up until something writes to it.
    Bytes text;
    try {
        text = readFileBytes(file(), largestEntry);
    } catch (const std::system_error&) {
        return false;
    }
    const auto parsed = DesktopEntry::parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                            "org.ostrel.Ostrel", file().string(), "C");
    return parsed && !parsed->hidden;
}

bool XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        std::error_code error;
        std::filesystem::remove(file(), error);
        return !error;
    }
    if (!QDir().mkpath(qtPath(folder_))) return false;
    QSaveFile entry(qtPath(file()));
    if (!entry.open(QIODevice::WriteOnly)) return false;
    const std::string text = entryText(program_);
    if (entry.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        entry.cancelWriting();
        return false;
    }
    return entry.commit();
}

} // namespace ostrel
