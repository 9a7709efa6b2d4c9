#include "settings/ApplicationChooser.h"

#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "panel/preview/IconCache.h"
#include "xdg/DesktopFileIndex.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

class ApplicationChooserTest : public ::testing::Test {
protected:
    void install(const std::string& id, const std::string& body) {
        std::filesystem::create_directories(folder.path() / "applications");
        std::ofstream(folder.path() / "applications" / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nExec=true\n" << body;
    }

    std::vector<std::string> listed(const ApplicationChooser& chooser) const {
        std::vector<std::string> names;
        for (int row = 0; row < chooser.list()->count(); ++row) {
            if (!chooser.list()->item(row)->isHidden()) names.push_back(chooser.list()->item(row)->text().toStdString());
        }
        return names;
    }

    test::TemporaryDirectory folder;
    FakeIconSource iconSource;
    IconCache icons{iconSource};
    ManualScheduler scheduler;
};

TEST_F(ApplicationChooserTest, ListsTheVisibleApplicationsByNameAndGivesTheirIDs) {
    install("org.example.Zebra", "Name=zebra notes\n");
    install("org.keepassxc.KeePassXC", "Name=KeePassXC\nIcon=keepassxc\n");
    install("org.example.Bank", "Name=Bank\n");
    install("org.example.Hidden", "Name=Hidden one\nNoDisplay=true\n");
    install("org.example.Gone", "Name=Gone\nHidden=true\n");
    iconSource.installed = {"org.keepassxc.KeePassXC"};
    const DesktopFileIndex index({folder.path() / "applications"});

    ApplicationChooser chooser(index, icons, scheduler);
    QSignalSpy loaded(&chooser, &ApplicationChooser::loaded);
    EXPECT_EQ(chooser.list()->count(), 0) << "the desktop files are read in the background";
    scheduler.runAllBackgroundWork();
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(listed(chooser), (std::vector<std::string>{"Bank", "KeePassXC", "zebra notes"}));
    EXPECT_FALSE(chooser.list()->item(1)->icon().isNull());

    EXPECT_FALSE(chooser.addButton()->isEnabled());
    chooser.list()->item(2)->setSelected(true);
    chooser.list()->item(0)->setSelected(true);
    EXPECT_TRUE(chooser.addButton()->isEnabled());
    EXPECT_EQ(chooser.chosen(), (std::vector<IgnoredApp>{{"org.example.Bank", "Bank"}, {"org.example.Zebra", "zebra notes"}}));

    // Typing narrows the list by name or id; what it hides is no longer chosen.
    chooser.filter()->setText(QStringLiteral("KEEPASS"));
    EXPECT_EQ(listed(chooser), (std::vector<std::string>{"KeePassXC"}));
    EXPECT_TRUE(chooser.chosen().empty());
    chooser.filter()->setText(QStringLiteral("example"));
    EXPECT_EQ(listed(chooser), (std::vector<std::string>{"Bank", "zebra notes"}));
}

} // namespace
} // namespace ostrel
