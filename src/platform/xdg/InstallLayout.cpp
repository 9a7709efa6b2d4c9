#include "xdg/InstallLayout.h"

#include <QCoreApplication>

namespace ostrel::InstallLayout {

// Both are relative to the prefix's bin/, as the build installs them (OSTREL_DOC_FROM_BIN and
// OSTREL_HELPER_FROM_BIN come from the install folders it was configured with).
std::filesystem::path readme(const std::filesystem::path& programFolder) {
    return (programFolder / OSTREL_DOC_FROM_BIN / "README.md").lexically_normal();
}

std::filesystem::path dropCachesHelper(const std::filesystem::path& programFolder) {
    return (programFolder / OSTREL_HELPER_FROM_BIN / "ostrel-drop-caches").lexically_normal();
}

std::filesystem::path programFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

} // namespace ostrel::InstallLayout
