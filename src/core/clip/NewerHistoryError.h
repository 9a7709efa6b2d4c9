#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ostrel {

// The history was written by a newer build of the program, whose schema this one does not know (its
// `user_version` is higher than the one this build writes). Such a history is not opened, and nothing
// in it is changed: the columns, indexes and triggers this build would add could break what the newer
// build stored.
class NewerHistoryError : public std::runtime_error {
public:
    NewerHistoryError(const std::string& fileName, std::int64_t version, std::int64_t known)
        : std::runtime_error(fileName + " was written by a newer version of Ostrel: its version is " +
                             std::to_string(version) + ", and this version of Ostrel reads versions up to " +
                             std::to_string(known) +
                             ". Nothing in it was changed. Use the newer version of Ostrel, or move the file "
                             "somewhere else (to keep it) and start Ostrel again: it then starts a new, empty "
                             "history."),
          version_(version) {}

    std::int64_t version() const { return version_; }

private:
    std::int64_t version_;
};

} // namespace ostrel
