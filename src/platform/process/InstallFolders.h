#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Folders that hold the programs of many applications (/usr/bin, /usr/libexec, /opt, the folders of
// $PATH, the home folder, ...): a program there says nothing about the other programs beside it.
class SharedFolders {
public:
    // `searchPath` is a $PATH value, `home` the home folder.
    SharedFolders(std::string_view searchPath, std::string home);

    bool contains(std::string_view folder) const;

private:
    std::vector<std::string> folders_;
};

// Where one application's executables live: the executables it was seen running, and each one's folder
// (with its subfolders) unless that folder is shared. A process counts as the application's member
// only when its executable lies there, so that a shell or a tool started from an application's window
// or in its systemd scope is not counted as the application.
class InstallFolders {
public:
    explicit InstallFolders(const SharedFolders& shared) : shared_(&shared) {}

    // Adds an executable by its full path, symbolic links resolved.
    void add(const std::string& executable);

    bool contains(std::string_view executable) const;

private:
    const SharedFolders* shared_;
    std::vector<std::string> executables_;
    std::vector<std::string> folders_; // each ends with "/"
};

} // namespace ostrel
