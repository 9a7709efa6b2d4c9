// What the program finds of its installation, from its own folder under whatever prefix.
#include "xdg/InstallLayout.h"

#include "paste/SystemSettingsLink.h"
#include "process/CachePurge.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Both paths are worked out from the folder passed in, whose last part gives way to the shared
// folders: /home/ann/.local/bin leads to /home/ann/.local/share/doc/Ostrel/README.md. None of
// these files needs to exist for that.
TEST(InstallLayoutTest, TheReadmeAndTheHelperLieUnderTheProgramsOwnPrefix) {
    for (const std::string prefix : {"/usr", "/usr/local", "/home/ann/.local", "/opt/with space"}) {
        const std::filesystem::path bin = prefix + "/bin";
        EXPECT_EQ(InstallLayout::readme(bin), prefix + "/share/doc/Ostrel/README.md");
        EXPECT_EQ(InstallLayout::dropCachesHelper(bin), prefix + "/libexec/ostrel/ostrel-drop-caches");
    }
}

TEST(InstallLayoutTest, ThePermissionLinksAndTheCachePurgeUseWhatIsInstalledBesideThisProgram) {
    // The test executable's own folder stands for bin here, so the expected paths follow wherever
    // the build put it.
    const std::filesystem::path here = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(InstallLayout::programFolder(), here);
    EXPECT_EQ(SystemSettingsLink::accessibility().toLocalFile().toStdString(), InstallLayout::readme(here).string());
    EXPECT_EQ(SystemSettingsLink::privacy(), SystemSettingsLink::accessibility());
    // The helper's path is the last word of the command; what comes before it is left open.
    EXPECT_EQ(CachePurge::command().back(), InstallLayout::dropCachesHelper(here).string());
}

} // namespace
} // namespace ostrel
