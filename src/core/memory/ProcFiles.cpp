/*
 * Reads small /proc files into buffers of the caller and picks single figures out of the text.
 * readFile and readLink return views into the buffer, so these, and the name parseStat finds, hold
 * only while the buffer is unchanged. The parsers share three helpers: lineAfter finds a line by
 * its beginning, skipFields passes over fields and takeNumber reads a number and advances the
 * text. Missing or malformed required input gives an absent value instead of an exception.
 */
#include "memory/ProcFiles.h"

#include "text/UTF8.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel::proc {
namespace {

// The unsigned number at the start of the text, after leading blanks; the text moves past it.
std::optional<std::uint64_t> takeNumber(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t value = 0;
    // A minus sign, a missing digit or a value beyond 64 bits is an error here; the text has then
    // lost only its leading blanks.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Moves past `count` space-separated fields.
bool skipFields(std::string_view& text, int count) {
    // Each step moves just past the next blank. On text that begins with a blank, the first step
    // therefore removes only that blank and no field.
    for (int i = 0; i < count; ++i) {
        const auto space = text.find(' ');
        if (space == std::string_view::npos) return false;
        text.remove_prefix(space + 1);
    }
    return true;
}

// The rest of the line that begins with `key` (at the start of the text or of a line).
std::optional<std::string_view> lineAfter(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        // The position is the start of a line each time round, so a key in the middle of a line is
        // not matched.
        if (text.compare(at, key.size(), key) == 0) {
            const std::size_t start = at + key.size();
            const auto end = text.find('\n', start);
            return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        }
        const auto newline = text.find('\n', at);
        if (newline == std::string_view::npos) break;
        at = newline + 1;
    }
    return std::nullopt;
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be closed before it is overwritten, or it would leak.
        // release() leaves the other object at -1, so the moved descriptor has one owner.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor openFolder(const char* path, int at) {
    return FileDescriptor(::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<Contents> readFile(int at, const char* name, std::span<char> buffer) {
    const FileDescriptor fd(::openat(at, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) return std::nullopt;
    ssize_t count;
    // A read interrupted by a signal before it delivered data is simply repeated; any other error
    // ends the attempt.
    do {
        count = ::read(fd.get(), buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(count);
    // A file exactly as long as the buffer is also reported as filled, since one read can't tell
    // it from a longer one.
    return Contents{std::string_view(buffer.data(), size), size == buffer.size()};
}

std::optional<std::string_view> readLink(int at, const char* name, std::span<char> buffer) {
    const ssize_t count = ::readlinkat(at, name, buffer.data(), buffer.size());
    if (count <= 0) return std::nullopt;
    // readlinkat writes no ending NUL, so the length must come from its count.
    return std::string_view(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<Stat> parseStat(std::string_view text) {
    // The first "(" and the last ")" enclose the name: "7 (a) b) S 1" gives "a) b".
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
    // After the name: " state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime
    // stime cutime cstime priority nice num_threads itrealvalue starttime ..."
    Stat stat;
    if (text.size() < 2 || text[0] != ' ') return std::nullopt;
    stat.state = text[1];
    // From " S 1 7" this leaves "1 7", so the parent is read next. takeNumber stops at the blank
    // after its number, which is why each later skip counts one more than the fields it passes.
    if (!skipFields(text, 2)) return std::nullopt; // the blank after ")", and the state
    const auto parent = takeNumber(text);
    if (!parent || !skipFields(text, 2)) return std::nullopt; // ppid's blank, pgrp
    const auto session = takeNumber(text);
    // tpgid is -1 for a process without a terminal. takeNumber would refuse that, so the field is
    // skipped as text.
    if (!session || !skipFields(text, 3)) return std::nullopt; // session's blank, tty_nr, tpgid
    const auto flags = takeNumber(text);
    if (!flags || !skipFields(text, 5)) return std::nullopt; // flags' blank, minflt .. cmajflt
    const auto user = takeNumber(text);
    const auto system = takeNumber(text);
    if (!user || !system || !skipFields(text, 7)) return std::nullopt; // stime's blank, cutime .. itrealvalue
    const auto start = takeNumber(text);
    // Both ids are narrowed to signed 32 bits below, so larger values are refused rather than
    // wrapped.
    if (!start || *parent > 0x7fffffffu || *session > 0x7fffffffu) return std::nullopt;
    stat.name = name;
    stat.parent = static_cast<std::int32_t>(*parent);
    stat.session = static_cast<std::int32_t>(*session);
    stat.flags = *flags;
    stat.userTicks = *user;
    stat.systemTicks = *system;
    stat.startTicks = *start;
    return stat;
}

std::optional<StatusMemory> parseStatus(std::string_view text) {
    const auto kib = [&](std::string_view key) -> std::optional<std::uint64_t> {
        auto line = lineAfter(text, key);
        if (!line) return std::nullopt;
        return takeNumber(*line);
    };
    const auto anon = kib("RssAnon:");
    const auto shmem = kib("RssShmem:");
    if (!anon || !shmem) return std::nullopt;
    // Only the swap figure has a fallback; it also becomes 0 when its line is there but holds no
    // readable number.
    return StatusMemory{*anon, *shmem, kib("VmSwap:").value_or(0)};
}

std::vector<std::string> cmdlineArguments(std::string_view cmdline, bool truncated) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    bool first = true;
    while (start < cmdline.size()) {
        const auto end = cmdline.find('\0', start);
        // For "ls", "-l" and an unended "/tm", a truncated read gives only "-l", a complete one
        // "-l" and "/tm". Empty arguments between two NULs are kept.
        if (end == std::string_view::npos && truncated) break;
        const auto piece = cmdline.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!first) arguments.push_back(toValidUTF8(piece));
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::optional<std::uint64_t> meminfoValue(std::string_view meminfo, std::string_view key) {
    std::string_view line;
    std::size_t at = 0;
    while (at < meminfo.size()) {
        const auto newline = meminfo.find('\n', at);
        line = meminfo.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        // The colon must follow the key directly, so "Active" does not match the line
        // "Active(anon):".
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            return takeNumber(line);
        }
        if (newline == std::string_view::npos) break;
        at = newline + 1;
    }
    return std::nullopt;
}

std::optional<double> stallAverage(std::string_view pressure, std::string_view name) {
    auto line = lineAfter(pressure, name);
    if (!line) return std::nullopt;
    const auto at = line->find("avg10=");
    if (at == std::string_view::npos) return std::nullopt;
    // 6 is the length of "avg10=". The number ends at the first character that can't belong to it,
    // so "avg10=1.25 avg60=0.80" gives 1.25.
    const std::string_view number = line->substr(at + 6);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || value < 0) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> bootTime(std::string_view procStat) {
    // The blank belongs to the key, so only a line whose whole first word is "btime" matches.
    auto line = lineAfter(procStat, "btime ");
    if (!line) return std::nullopt;
    return takeNumber(*line);
}

} // namespace ostrel::proc
