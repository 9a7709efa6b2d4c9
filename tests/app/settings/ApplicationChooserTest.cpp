/*
 * Drives the application chooser with fakes in place of its services and checks which rows it
 * lists, what counts as chosen and how a picked program gets its name. The rows come from two
 * inputs that arrive separately: work queued on the manual scheduler, and the history's sources,
 * handed over by calling a captured callback. So a test writes desktop files, builds the index,
 * makes the chooser, then runs the background work and delivers the history, in either order,
 * before it looks at the rows. The fixture owns the fakes and the index, and the chooser is handed
 * references to them.
 */
#include "settings/ApplicationChooser.h"

#include "FakeAppWindows.h"
#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "panel/preview/IconCache.h"
#include "xdg/DesktopFileIndex.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace ostrel {
namespace {

// The window number is derived from the pid, so windows of one test differ as long as their pids
// do modulo 1000: 4100 gives 0x2a00000 + 100, 4200 gives 0x2a00000 + 200.
AppWindow windowOf(std::int32_t pid, const char* instance, const char* windowClass) {
    AppWindow window;
    window.window = 0x2a00000u + static_cast<std::uint32_t>(pid % 1000);
    window.pid = pid;
    window.hints.wmClassInstance = instance;
    window.hints.wmClassClass = windowClass;
    return window;
}

// The index starts out null and each test builds it after writing its desktop files; makeChooser
// dereferences it, so it has to exist by then. A chooser is local to the test body and is gone
// before the fixture's members are destroyed.
class ApplicationChooserTest : public ::testing::Test {
protected:
    // The id becomes the file name without its suffix. The body is appended after the fixed keys,
    // so it may hold further lines such as NoDisplay=true. The unnamed stream closes at the end of
    // its statement, so the file is complete on return.
    void install(const std::string& id, const std::string& body, const std::string& exec = "true") {
        std::filesystem::create_directories(folder.path() / "applications");
        std::ofstream(folder.path() / "applications" / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nExec=" << exec << "\n" << body;
    }

    // A program file in the test's folder.
    std::filesystem::path program(const std::string& name, bool executable = true) {
        const auto path = folder.path() / name;
        std::ofstream(path) << "#!/bin/sh\n";
        // This replaces the whole mode rather than adding to it: with executable false the file
        // ends up readable and writable by its owner, with no execute bit at all.
        std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }

    // The history source keeps the callback instead of calling it, so the test decides when the
    // history arrives; deliverHistory is empty until a chooser has asked for it. The program
    // picker reads pickedProgram at the time of the click, so a test can change the answer between
    // clicks.
    std::unique_ptr<ApplicationChooser> makeChooser() {
        return std::make_unique<ApplicationChooser>(ApplicationChooser::Services{
            .index = *index,
            .icons = icons,
            .scheduler = scheduler,
            .windows = windows,
            .historySources =
                [this](QObject*, std::function<void(std::vector<SourceApp>)> done) { deliverHistory = std::move(done); },
            .chooseProgram = [this](QWidget*) { return pickedProgram; },
            .currentDesktops = "XFCE",
            .searchPath = "",
        });
    }

    // Gives names in row order and skips hidden rows, so the result can be shorter than the list's
    // count() while a filter is set.
    std::vector<std::string> listed(const ApplicationChooser& chooser) const {
        std::vector<std::string> names;
        for (int row = 0; row < chooser.list()->count(); ++row) {
            if (!chooser.list()->item(row)->isHidden()) names.push_back(chooser.list()->item(row)->text().toStdString());
        }
        return names;
    }

    // Keeps the order of chosen() and drops the display names.
    std::vector<std::string> selected(const ApplicationChooser& chooser) const {
        std::vector<std::string> ids;
        for (const IgnoredApp& app : chooser.chosen()) ids.push_back(app.bundleID);
        return ids;
    }

    test::TemporaryDirectory folder;
    FakeIconSource iconSource;
    // Built from iconSource, which therefore has to be declared above it; the same holds for
    // desktop and windows below.
    IconCache icons{iconSource};
    ManualScheduler scheduler;
    // Shared with the fake, so a test can set the open windows after the fake was built.
    std::shared_ptr<FakeAppWindows::State> desktop = std::make_shared<FakeAppWindows::State>();
    FakeAppWindows windows{desktop};
    std::function<void(std::vector<SourceApp>)> deliverHistory;
    // Empty stands for a file dialog that was cancelled.
    std::optional<std::filesystem::path> pickedProgram;
    std::unique_ptr<DesktopFileIndex> index;
};

TEST_F(ApplicationChooserTest, ListsTheVisibleApplicationsByNameAndGivesTheirIDs) {
    install("org.example.Zebra", "Name=zebra notes\n");
    install("org.keepassxc.KeePassXC", "Name=KeePassXC\nIcon=keepassxc\n");
    install("org.example.Bank", "Name=Bank\n");
    install("org.example.Hidden", "Name=Hidden one\nNoDisplay=true\n");
    install("org.example.Gone", "Name=Gone\nHidden=true\n");
    iconSource.installed = {"org.keepassxc.KeePassXC"};
    index = std::make_unique<DesktopFileIndex>(std::vector<std::filesystem::path>{folder.path() / "applications"});

    auto chooser = makeChooser();
    QSignalSpy loaded(chooser.get(), &ApplicationChooser::loaded);
    EXPECT_EQ(chooser->list()->count(), 0) << "the desktop files are read in the background";
    // Here the background work finishes before the history arrives; the next test does it the
    // other way round. Either way loaded is expected once, after both.
    scheduler.runAllBackgroundWork();
    deliverHistory({});
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"Bank", "KeePassXC", "zebra notes"}));

    EXPECT_FALSE(chooser->addButton()->isEnabled());
    // Selected from the bottom up on purpose: chosen() still gives row 0 before row 2, so its
    // order is that of the list and not of the clicks.
    chooser->list()->item(2)->setSelected(true);
    chooser->list()->item(0)->setSelected(true);
    EXPECT_TRUE(chooser->addButton()->isEnabled());
    EXPECT_EQ(chooser->chosen(), (std::vector<IgnoredApp>{{"org.example.Bank", "Bank"}, {"org.example.Zebra", "zebra notes"}}));

    // Typing narrows the list by name or id; what it hides is no longer chosen.
    chooser->filter()->setText(QStringLiteral("KEEPASS"));
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"KeePassXC"}));
    EXPECT_TRUE(chooser->chosen().empty());
    // Neither "Bank" nor "zebra notes" contains this text, only their ids do, so these two rows
    // can match by id alone.
    chooser->filter()->setText(QStringLiteral("example"));
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"Bank", "zebra notes"}));
}

// An application without a desktop file is named by its window's class, in the history and on the
// desktop; both are offered under that name once, beside the installed applications, once both were
// read. The program itself and the settings dialogs of other desktops are not.
TEST_F(ApplicationChooserTest, OffersTheHistorysSourcesAndTheOpenWindowsByTheNamesCaptureGivesThem) {
    install("org.example.Bank", "Name=Bank\n");
    install("org.ostrel.Ostrel", "Name=Ostrel\n");
    // The chooser is made for the desktop "XFCE", so an entry shown only in GNOME has to stay out.
    install("gnome-wifi-panel", "Name=Wi-Fi\nOnlyShowIn=GNOME;\n");
    index = std::make_unique<DesktopFileIndex>(std::vector<std::filesystem::path>{folder.path() / "applications"});
    desktop->windows = {windowOf(4100, "notes", "Notes"), windowOf(4200, "ostrel", "Ostrel"),
                        windowOf(4300, "bank", "org.example.Bank")};
    // Names the desktop file directly, so this window belongs to the installed entry
    // org.ostrel.Ostrel whatever its class says.
    desktop->windows[1].hints.kdeDesktopFile = "org.ostrel.Ostrel";

    auto chooser = makeChooser();
    QSignalSpy loaded(chooser.get(), &ApplicationChooser::loaded);
    deliverHistory({SourceApp{"Gimp-2.10", "Gimp-2.10"}, SourceApp{"org.ostrel.Ostrel", "Ostrel"},
                    SourceApp{"Notes", "Notes"}, SourceApp{"org.example.Bank", "Bank (old name)"}});
    EXPECT_EQ(loaded.count(), 0) << "the open windows are not read yet";
    scheduler.runAllBackgroundWork();
    ASSERT_EQ(loaded.count(), 1);
    // Three installed entries, four history sources and three windows come down to three rows.
    // Notes is in the history and on the desktop but listed once, and Bank keeps its installed
    // name over the older one from the history.
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"Bank", "Gimp-2.10", "Notes"}));
    chooser->list()->item(2)->setSelected(true);
    EXPECT_EQ(chooser->chosen(), (std::vector<IgnoredApp>{{"Notes", "Notes"}}));
}

TEST_F(ApplicationChooserTest, RowsHaveOneHeightAndOneIndentWithOrWithoutAnIcon) {
    install("org.keepassxc.KeePassXC", "Name=KeePassXC\n");
    install("org.example.Bank", "Name=Bank\n");
    iconSource.installed = {"org.keepassxc.KeePassXC"};
    index = std::make_unique<DesktopFileIndex>(std::vector<std::filesystem::path>{folder.path() / "applications"});
    auto chooser = makeChooser();
    scheduler.runAllBackgroundWork();
    deliverHistory({SourceApp{"Notes", "Notes"}});
    // The list needs a layout before visualItemRect gives usable rectangles.
    chooser->show();
    QListWidget& list = *chooser->list();
    ASSERT_EQ(list.count(), 3);
    // Equal values collapse in a set, so a size of one means that all rows agree.
    std::set<int> heights;
    std::set<int> indents;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        // Where the item's text goes, laid out as the list's delegate lays it out.
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(item);
        option.text = item->text();
        option.icon = item->icon();
        option.decorationSize = list.iconSize();
        option.features = QStyleOptionViewItem::HasDisplay;
        // The style reserves room for a decoration only when this flag is set. A row whose icon
        // were null would start its text further left than one with an icon and add a second
        // indent.
        if (!item->icon().isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
        heights.insert(option.rect.height());
        indents.insert(list.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &list).left() - option.rect.left());
    }
    EXPECT_EQ(heights.size(), 1u);
    EXPECT_EQ(indents.size(), 1u);
}

TEST_F(ApplicationChooserTest, AChosenProgramIsNamedAsCaptureNamesItsWindowsAndSelected) {
    const auto bankProgram = program("bank-program");
    // The entry's Exec is the very file picked later, which is what links that file to
    // org.example.Bank.
    install("org.example.Bank", "Name=Bank\n", bankProgram.string());
    index = std::make_unique<DesktopFileIndex>(std::vector<std::filesystem::path>{folder.path() / "applications"});
    // A window owned by this very process, whose program is the test's own executable.
    desktop->windows = {windowOf(static_cast<std::int32_t>(::getpid()), "scribble", "Scribble")};
    auto chooser = makeChooser();
    EXPECT_FALSE(chooser->programButton()->isEnabled()) << "until the open windows are read";
    scheduler.runAllBackgroundWork();
    deliverHistory({});
    EXPECT_TRUE(chooser->programButton()->isEnabled());
    QSignalSpy named(chooser.get(), &ApplicationChooser::programNamed);

    struct Case {
        std::filesystem::path file;
        std::vector<std::string> selected;
    };
    // The selection grows from case to case, so the order matters: each expects the ids of the
    // earlier picks as well. They are in list order, which puts Bank before Vaultkeeper although
    // it was picked second. The first file has neither a desktop entry nor a window and is named
    // after itself, with a capital.
    const Case cases[] = {
        {program("vaultkeeper"), {"Vaultkeeper"}},
        {bankProgram, {"org.example.Bank", "Vaultkeeper"}},
        {std::filesystem::read_symlink("/proc/self/exe"), {"org.example.Bank", "Scribble", "Vaultkeeper"}},
    };
    // Set once, so the first pick is the one that has to clear the filter; otherwise its new row
    // would stay hidden.
    chooser->filter()->setText(QStringLiteral("nothing matches this"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        pickedProgram = c.file;
        chooser->programButton()->click();
        scheduler.runAllBackgroundWork();
        ASSERT_EQ(named.count(), 1);
        named.clear();
        EXPECT_TRUE(chooser->filter()->text().isEmpty()) << "the program's row is in sight";
        // The chooser is not shown in this test, so isVisible would be false for any child;
        // isVisibleTo tells whether the label would appear with it.
        EXPECT_FALSE(chooser->problem()->isVisibleTo(chooser.get()));
        EXPECT_EQ(selected(*chooser), c.selected);
    }
    EXPECT_EQ(listed(*chooser), (std::vector<std::string>{"Bank", "Scribble", "Vaultkeeper"})) << "each once";

    // Without the execute bit the file is refused. The signal is expected straight after the
    // click, with no background work run, and the list keeps its three rows.
    pickedProgram = program("notes.txt", false);
    chooser->programButton()->click();
    ASSERT_EQ(named.count(), 1);
    EXPECT_TRUE(chooser->problem()->isVisibleTo(chooser.get()));
    EXPECT_EQ(chooser->problem()->text(), QStringLiteral("\u201Cnotes.txt\u201D is not a program."));
    EXPECT_EQ(chooser->list()->count(), 3);

    pickedProgram.reset(); // cancelled
    chooser->programButton()->click();
    // Still the one signal from the refused file: cancelling emits nothing.
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(chooser->list()->count(), 3);
}

} // namespace
} // namespace ostrel
