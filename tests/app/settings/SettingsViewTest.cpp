/*
 * Drives the real settings view with the keyboard and with clicks against a test world of
 * preferences, status and fake services, and checks both directions. A control has to write its
 * preference to the store at once, and a change to a preference or the status has to update the
 * rows, texts and check boxes. Most state lives in the world, so tests change it there and read
 * the result from the view, or the reverse. Others build a second view on their own store or
 * autostart entry, to see how broken files and failed requests are shown.
 */
#include "settings/SettingsView.h"

#include "SettingsWorld.h"
#include "TemporaryDirectory.h"
#include "settings/FolderRow.h"
#include "settings/IgnoredAppsList.h"
#include "settings/PermissionRow.h"
#include "settings/QtSettingsStore.h"
#include "settings/SettingsRules.h"
#include "settings/ShortcutRecorder.h"
#include "xdg/XdgAutostart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

// The view works on services taken from the world, so it is declared after the world and destroyed
// before it.
class SettingsViewTest : public ::testing::Test {
protected:
    // Shows the view because isVisible is false for every row of a window that is not shown. What
    // the first display should depend on has to be set in the world before this call. A second
    // call destroys the earlier view, and references to it or its parts then dangle.
    SettingsView& open() {
        view = std::make_unique<SettingsView>(world.services());
        view->show();
        return *view;
    }

    // Picks a choice of a picker with the keyboard, as the user would.
    static void choose(QComboBox* picker, int index) {
        // Steps one row at a time, so the picker passes through each choice in between: from 0 to
        // 3 takes three presses. The index has to exist in the picker, because Key_Down stops at
        // the last row and the loop would not end.
        picker->setFocus();
        while (picker->currentIndex() < index) QTest::keyClick(picker, Qt::Key_Down);
        while (picker->currentIndex() > index) QTest::keyClick(picker, Qt::Key_Up);
    }

    static std::vector<std::string> names(const IgnoredAppsList& list) {
        std::vector<std::string> result;
        for (int row = 0; row < list.list()->count(); ++row) result.push_back(list.list()->item(row)->text().toStdString());
        return result;
    }

    test::SettingsWorld world;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, RowsComeAndGoWithTheirSettingAndTheStatus) {
    SettingsView& settings = open();
    // Changed after the view was opened, so the access row has to react to the status and not just
    // read it once.
    world.status.setAccessibilityGranted(false);
    EXPECT_FALSE(settings.shortcutRow()->isVisible());
    EXPECT_TRUE(settings.accessRow()->isVisible());
    EXPECT_FALSE(settings.folderRow()->isVisible());
    EXPECT_FALSE(settings.privacyRow()->isVisible()) << "the desktop always lets the program read the clipboard";

    struct Case {
        bool pasteDirectly;
        OpenMethod method;
        bool granted;
        bool accessRow;
    };
    const Case cases[] = {
        {false, OpenMethod::shortcut, false, false}, {true, OpenMethod::shortcut, false, true},
        {false, OpenMethod::tripleCommand, false, true}, {true, OpenMethod::tripleCommand, true, false},
    };
    // The same view goes through all cases, so each one also checks that rows shown for the case
    // before are hidden again.
    for (const Case& c : cases) {
        world.preferences.setPasteDirectly(c.pasteDirectly);
        world.preferences.setOpenMethod(c.method);
        world.status.setAccessibilityGranted(c.granted);
        EXPECT_EQ(settings.accessRow()->isVisible(), c.accessRow);
        EXPECT_EQ(settings.shortcutRow()->isVisible(), c.method == OpenMethod::shortcut);
        EXPECT_EQ(settings.pasteToggle()->isChecked(), c.pasteDirectly);
        // The text is compared only while the row shows; for the first case accessText has no
        // value to compare with.
        if (c.accessRow) {
            EXPECT_EQ(settings.accessPermission()->label()->text().toStdString(),
                      SettingsRules::accessText(c.pasteDirectly, c.method)) << "it names what needs the permission now";
        }
    }
    // The last case left the open method at the triple key press. With pasting on and access
    // missing, both needs are named in one text.
    world.preferences.setPasteDirectly(true);
    world.status.setAccessibilityGranted(false);
    EXPECT_EQ(settings.accessPermission()->label()->text(),
              "Pressing Ctrl three times and pasting for you need input access. Until then, open the history from "
              "the tray and paste with Ctrl+V yourself.");
    EXPECT_EQ(settings.accessPermission()->button()->text(), "Allow\u2026");

    world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    EXPECT_TRUE(settings.folderRow()->isVisible());

    // First the fake's answer changes and the status is told to ask again; further down the status
    // is set directly. The row has to follow both ways.
    world.permissions.access = ClipboardAccess::alwaysDeny;
    world.status.refreshPermissions();
    EXPECT_TRUE(settings.privacyRow()->isVisible());
    EXPECT_TRUE(settings.privacyPermission()->label()->text().startsWith("Your desktop is blocking Ostrel"));
    world.status.setClipboardAccess(ClipboardAccess::ask);
    EXPECT_TRUE(settings.privacyPermission()->label()->text().startsWith("To stop your desktop asking each time"));
    EXPECT_EQ(settings.privacyPermission()->button()->text(), "Open Privacy\u2026");
}

TEST_F(SettingsViewTest, EveryControlWritesItsPreferenceAtOnce) {
    SettingsView& settings = open();
    EXPECT_EQ(settings.openMethodPicker()->currentText(), "Ctrl three times");
    choose(settings.openMethodPicker(), 1);
    EXPECT_EQ(world.preferences.openMethod(), OpenMethod::shortcut);
    // Read from the store beneath the preferences, so this checks the exact stored form, here the
    // method's name as text.
    EXPECT_EQ(world.settings.value("openMethod"), SettingValue(std::string("shortcut")));
    EXPECT_TRUE(settings.shortcutRow()->isVisible());

    // Pasting directly is on by default, so a single click turns it off.
    settings.pasteToggle()->click();
    EXPECT_FALSE(world.preferences.pasteDirectly());
    EXPECT_EQ(world.settings.value("pasteDirectly"), SettingValue(false));

    EXPECT_EQ(settings.retentionPicker()->currentText(), "1 week");
    // From "1 week" at index 1 up to the first choice. The store holds the number of days as a
    // 64-bit integer, not the index of the row.
    choose(settings.retentionPicker(), 0);
    EXPECT_EQ(world.settings.value("retentionDays"), SettingValue(std::int64_t{1}));
    choose(settings.retentionPicker(), 3);
    EXPECT_EQ(world.preferences.retentionDays(), 30);

    settings.pauseToggle()->click();
    EXPECT_EQ(world.settings.value("isPaused"), SettingValue(true));

    choose(settings.saveLocationPicker(), 1);
    EXPECT_EQ(world.settings.value("converterSaveLocation"), SettingValue(std::string("folder")));
    EXPECT_TRUE(settings.folderRow()->isVisible());

    settings.copyToggle()->click();
    EXPECT_EQ(world.settings.value("copyConversionResult"), SettingValue(true));

    // And each follows a change made elsewhere (the tray's pause row).
    world.preferences.setPaused(false);
    EXPECT_FALSE(settings.pauseToggle()->isChecked());
}

TEST_F(SettingsViewTest, ASettingsFileOfWrongTypesShowsTheReadingRulesValues) {
    test::TemporaryDirectory home;
    const std::string file = (home.path() / "Ostrel.conf").string();
    // Each key gets a value that its reader cannot take as it stands, such as words for a number
    // or a number for a bundleID. The stream closes at the end of the statement, so the store
    // below reads a complete file.
    std::ofstream(file) << "[General]\n"
                           "openMethod=Shortcut\n"
                           "keyboardShortcut=not json\n"
                           "retentionDays=many\n"
                           "pasteDirectly=perhaps\n"
                           "isPaused=2\n"
                           "ignoredApps=@ByteArray([{\\\"bundleID\\\": 5}])\n"
                           "converterSaveLocation=elsewhere\n"
                           "converterFolder=\n"
                           "copyConversionResult=@Variant(broken)\n";
    QtSettingsStore store(QString::fromStdString(file));
    Preferences preferences(store, "/home/user/Downloads");
    // Uses its own preferences but the world's login item. The store and the preferences are
    // declared first and so outlive this view.
    SettingsView settings(world.servicesWith(preferences, world.login));
    settings.show();
    EXPECT_EQ(settings.openMethodPicker()->currentIndex(), 0) << "only \"shortcut\" exactly means the shortcut";
    EXPECT_FALSE(settings.shortcutRow()->isVisible());
    EXPECT_EQ(settings.retentionPicker()->currentText(), "1 week");
    EXPECT_TRUE(settings.pasteToggle()->isChecked());
    EXPECT_EQ(settings.saveLocationPicker()->currentIndex(), 0);
    EXPECT_FALSE(settings.copyToggle()->isChecked());
    EXPECT_EQ(settings.ignoredApps()->list()->count(), 0);
    EXPECT_TRUE(settings.ignoredApps()->emptyNote()->isVisible());
    preferences.setOpenMethod(OpenMethod::shortcut);
    // The stored shortcut could not be read and counts as none, so the recorder invites the user
    // to record one.
    EXPECT_EQ(settings.recorder()->button()->text(), "Click to record");
    preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    // The folder is empty in the file, so the default passed to the preferences is shown, by its
    // last part.
    EXPECT_EQ(settings.folder()->name()->text(), "Downloads");

    // A stored retention off the list shows no choice; out of range reads as the nearest rule's value.
    MemorySettingsStore odd({{"retentionDays", std::int64_t{3}}});
    Preferences threeDays(odd, "/tmp");
    SettingsView three(world.servicesWith(threeDays, world.login));
    // Three days is within the allowed range, so it is kept and not rounded to 1 or 7; -1 is how a
    // combo box says that nothing is selected.
    EXPECT_EQ(three.retentionPicker()->currentIndex(), -1);
    MemorySettingsStore long_({{"retentionDays", std::int64_t{45}}});
    Preferences fortyFive(long_, "/tmp");
    SettingsView capped(world.servicesWith(fortyFive, world.login));
    // 45 is beyond the longest choice and reads as 30, which is on the list.
    EXPECT_EQ(capped.retentionPicker()->currentText(), "30 days");
}

TEST_F(SettingsViewTest, TheStatisticsAndClearingTheHistory) {
    SettingsView& settings = open();
    EXPECT_EQ(settings.savedLabel()->text(), "0 items \u00B7 0 bytes");
    EXPECT_FALSE(settings.clearButton()->isEnabled());
    world.status.setStats({3, 4'000, 3});
    EXPECT_FALSE(settings.clearButton()->isEnabled()) << "only pinned entries: nothing to clear";
    world.status.setStats({1, 512, 0});
    EXPECT_TRUE(settings.clearButton()->isEnabled());
    EXPECT_EQ(settings.savedLabel()->text(), "1 item \u00B7 512 bytes");

    // Dismissing the question changes nothing.
    settings.clearButton()->click();
    // The question is already there when click() returns, so it is open without blocking the
    // caller, and the test can press its buttons.
    ASSERT_NE(settings.confirmation(), nullptr);
    EXPECT_EQ(settings.confirmation()->text(), "Clear all clipboard history?");
    EXPECT_EQ(settings.confirmation()->informativeText(),
              "This deletes every saved item except pinned ones. It cannot be undone.");
    settings.confirmation()->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(world.cleared, 0);
    // The closed question goes away only once the event loop runs. Without this wait the next
    // check could find the old box instead of a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.confirmation() == nullptr; }));

    settings.clearButton()->click();
    ASSERT_NE(settings.confirmation(), nullptr);
    QAbstractButton* clear = nullptr;
    // The button is not one of the standard ones, so it has no constant to fetch it by and is
    // looked up by its text.
    for (QAbstractButton* button : settings.confirmation()->buttons()) {
        if (button->text() == "Clear History") clear = button;
    }
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(settings.confirmation()->buttonRole(clear), QMessageBox::DestructiveRole);
    clear->click();
    EXPECT_EQ(world.cleared, 1);
}

TEST_F(SettingsViewTest, TheLoginToggleShowsTheRealStateAfterAFailedRequest) {
    // Set before the view opens, so the toggle has to start out checked without sending a request
    // of its own.
    world.login.enabled = true;
    SettingsView& settings = open();
    EXPECT_TRUE(settings.loginToggle()->isChecked());
    EXPECT_TRUE(world.login.requests.empty()) << "showing the first value asks for nothing";
    settings.loginToggle()->click();
    EXPECT_EQ(world.login.requests, (std::vector<bool>{false}));
    EXPECT_FALSE(world.login.enabled);

    // Both the request and the one for the state shown again fail: the toggle shows the real state.
    world.login.refuse = true;
    settings.loginToggle()->click();
    EXPECT_FALSE(settings.loginToggle()->isChecked());
    // The first false is from the click that worked. The refused click asked for true, and putting
    // the check mark back asked for false once more.
    EXPECT_EQ(world.login.requests, (std::vector<bool>{false, true, false}));
}

TEST_F(SettingsViewTest, AnAutostartFolderThatCannotBeWrittenLeavesTheToggleOff) {
    test::TemporaryDirectory config;
    // A plain file in the folder's place makes creating it fail for every user, root included,
    // which taking away permissions would not.
    std::ofstream(config.path() / "autostart") << "a file where the folder should be";
    XdgAutostart autostart(config.path() / "autostart", "/usr/bin/ostrel");
    SettingsView settings(world.servicesWith(world.preferences, autostart));
    settings.loginToggle()->click();
    EXPECT_FALSE(settings.loginToggle()->isChecked());
    EXPECT_FALSE(autostart.isEnabled());

    // Neither "elsewhere" nor the folder in it exists yet, so switching the login item on has to
    // create both.
    XdgAutostart writable(config.path() / "elsewhere/autostart", "/usr/bin/ostrel");
    SettingsView working(world.servicesWith(world.preferences, writable));
    working.loginToggle()->click();
    EXPECT_TRUE(working.loginToggle()->isChecked());
    EXPECT_TRUE(writable.isEnabled());
}

// Both permissions are set as missing before the view opens, so that both rows are there. One
// count in each counter shows that every button reaches its own service and no other.
TEST_F(SettingsViewTest, TheActionsOfTheButtons) {
    world.status.setAccessibilityGranted(false);
    world.status.setClipboardAccess(ClipboardAccess::alwaysDeny);
    SettingsView& settings = open();
    settings.showWelcomeButton()->click();
    settings.accessPermission()->button()->click();
    settings.privacyPermission()->button()->click();
    EXPECT_EQ(world.welcomes, 1);
    EXPECT_EQ(world.accessRequests, 1);
    EXPECT_EQ(world.privacyOpened, 1);
}

TEST_F(SettingsViewTest, TheFolderRowAndItsChooser) {
    world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    SettingsView& settings = open();
    FolderRow& folder = *settings.folder();
    EXPECT_EQ(folder.name()->text(), "Downloads");
    EXPECT_EQ(folder.name()->toolTip(), "/home/user/Downloads");

    // Cancelled: nothing changes.
    folder.chooseButton()->click();
    // The world has no folder choice yet, which stands for a cancelled dialog. The dialog still
    // opened, starting at the current folder.
    EXPECT_EQ(world.folderDialogStarts, (std::vector<std::filesystem::path>{"/home/user/Downloads"}));
    EXPECT_EQ(world.preferences.converterFolder(), "/home/user/Downloads");

    world.folderChoice = "/media/usb/Converted pictures";
    folder.chooseButton()->click();
    EXPECT_EQ(world.preferences.converterFolder(), "/media/usb/Converted pictures");
    EXPECT_EQ(world.settings.value("converterFolder"), SettingValue(std::string("/media/usb/Converted pictures")));
    EXPECT_EQ(folder.name()->text(), "Converted pictures");
    // The second dialog also started at Downloads, because the new folder was stored only after it
    // had closed.
    EXPECT_EQ(world.folderDialogStarts.back(), "/home/user/Downloads");

    // The root has no last part to show, so it stands for itself; a slash at the end of a longer
    // path is ignored.
    EXPECT_EQ(FolderRow::displayName("/"), "/");
    EXPECT_EQ(FolderRow::displayName("/home/user/Pictures/"), "Pictures");
}

TEST_F(SettingsViewTest, TheIgnoredApplications) {
    world.iconSource.installed = {"org.keepassxc.KeePassXC"};
    SettingsView& settings = open();
    IgnoredAppsList& apps = *settings.ignoredApps();
    EXPECT_TRUE(apps.emptyNote()->isVisible());
    EXPECT_EQ(apps.emptyNote()->text(), "Password managers are always skipped.");
    EXPECT_FALSE(apps.removeButton()->isEnabled());

    // Cancelled.
    apps.addButton()->click();
    EXPECT_EQ(world.applicationChoosers, 1);
    EXPECT_TRUE(world.preferences.ignoredApps().empty());

    world.applicationChoice = {{"org.example.Bank", "Bank"}, {"org.keepassxc.KeePassXC", "KeePassXC"},
                               {"org.example.Bank", "Bank (second copy)"}};
    // The log of writes may already hold entries, so only those after this point are compared.
    const std::size_t writesBefore = world.settings.writes().size();
    apps.addButton()->click();
    // Three picks give two rows. The second Bank has an id that is already listed, so it is
    // dropped although its name differs, and the first name stays.
    EXPECT_EQ(names(apps), (std::vector<std::string>{"Bank", "KeePassXC"})) << "one entry per application, in order";
    EXPECT_EQ(std::vector<std::string>(world.settings.writes().begin() + static_cast<std::ptrdiff_t>(writesBefore),
                                       world.settings.writes().end()),
              (std::vector<std::string>{"ignoredApps", "ignoredApps"}))
        << "each added application is stored before the next is looked at";
    EXPECT_FALSE(apps.emptyNote()->isVisible());
    EXPECT_TRUE(apps.list()->item(0)->icon().isNull()) << "an application without an icon shows its name alone";
    EXPECT_FALSE(apps.list()->item(1)->icon().isNull());

    // Already listed: nothing is added.
    world.applicationChoice = {{"org.keepassxc.KeePassXC", "KeePassXC"}};
    // The id is already stored, so the list keeps its two entries.
    apps.addButton()->click();
    EXPECT_EQ(world.preferences.ignoredApps().size(), 2u);

    // Making a row current also selects it, and that is what enables the remove button.
    apps.list()->setCurrentRow(0);
    EXPECT_TRUE(apps.removeButton()->isEnabled());
    apps.removeButton()->click();
    EXPECT_EQ(world.preferences.ignoredApps(), (std::vector<IgnoredApp>{{"org.keepassxc.KeePassXC", "KeePassXC"}}));
    // The selection does not move on to the row that is left, so another click cannot remove a
    // second application by accident.
    EXPECT_FALSE(apps.removeButton()->isEnabled());
    EXPECT_TRUE(apps.list()->selectedItems().isEmpty());
}

} // namespace
} // namespace ostrel
