#include "PanelWorld.h"

#include "panel/Banner.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryView.h"
#include "panel/PanelPlacement.h"
#include "panel/SearchBar.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ostrel::test {
namespace {

class HistoryPanelControllerTest : public ::testing::Test, public PanelWorld {
protected:
    void TearDown() override { controller.close(); }

    QWindow* window() { return controller.panel().windowHandle(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), key, modifiers);
        settle();
    }
    // Types through the panel's window, as the keyboard does.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window(), *c);
        settle();
    }
};

TEST_F(HistoryPanelControllerTest, ToggleOpensThenClosesAndTheModelHearsEachOnce) {
    addTexts(3);
    SignalCounter counts(model);
    controller.toggle();
    settleWithPreview();
    EXPECT_TRUE(controller.isOpen());
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_TRUE(controller.hasKeyMonitor());
    EXPECT_EQ(counts["focusToken"], 1) << "panelWillOpen moves the focus token once";
    EXPECT_EQ(titles(), (std::vector<std::string>{"entry 1", "entry 2", "entry 3"}));

    // A second open while visible changes nothing.
    controller.open();
    settle();
    EXPECT_EQ(counts["focusToken"], 1);

    controller.toggle();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_FALSE(controller.hasKeyMonitor());
    EXPECT_FALSE(model.hasLoaded()) << "panelDidClose empties the model";
    EXPECT_TRUE(model.items().empty());

    // Closing a hidden panel changes nothing either.
    counts.reset();
    controller.close();
    EXPECT_TRUE(counts.all().empty());
}

TEST_F(HistoryPanelControllerTest, OpensOnTheScreenOfThePointerAndAgainWhereThePointerIsNext) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QCursor::setPos(screen->geometry().center());
    openPanel();
    EXPECT_EQ(controller.panel().geometry(), PanelPlacement::frameIn(screen->availableGeometry()));
    EXPECT_EQ(controller.panel().size(), QSize(800, 500));

    // Moved away while open, the panel goes back to its place at the next opening.
    controller.panel().move(5, 5);
    controller.close();
    openPanel();
    EXPECT_EQ(controller.panel().geometry(), PanelPlacement::frameIn(screen->availableGeometry()));
}

TEST_F(HistoryPanelControllerTest, KeysOfThePanelGoThroughTheKeyMapBeforeTheSearchField) {
    addTexts(5);
    openPanel();
    ASSERT_NE(window(), nullptr);
    QLineEdit* field = controller.view().searchBar()->field();
    EXPECT_TRUE(field->hasFocus());

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(model.selectedItem()->title, "entry 3");
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedIDs().size(), 2u);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(model.selectedItem()->title, "entry 5");

    // Letters pass on to the search field.
    type("ent");
    EXPECT_EQ(field->text(), QStringLiteral("ent"));
    EXPECT_EQ(model.query(), "ent");

    // Tab cycles the filter instead of moving the focus.
    key(Qt::Key_Tab);
    EXPECT_EQ(model.filter(), ClipFilter::text);
    EXPECT_TRUE(field->hasFocus());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(model.filter(), ClipFilter::all);

    // Escape clears the query first, then closes.
    key(Qt::Key_Escape);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(controller.isOpen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(HistoryPanelControllerTest, ReturnAndCtrlDigitsChooseThroughTheModel) {
    addTexts(12);
    openPanel();
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    key(Qt::Key_Return, Qt::AltModifier);
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_3, Qt::ControlModifier);
    key(Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier);
    key(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 2", PasteMode::paste},
                                           {"entry 2", PasteMode::pastePlainText},
                                           {"entry 2", PasteMode::copy},
                                           {"entry 3", PasteMode::paste},
                                           {"entry 9", PasteMode::paste}}));
}

TEST_F(HistoryPanelControllerTest, CtrlCommaClosesThePanelBeforeTheSettingsOpen) {
    openPanel();
    std::vector<bool> openWhenCalled;
    controller.setOpenSettings([&] {
        openWhenCalled.push_back(controller.isOpen() || controller.hasKeyMonitor() || model.hasLoaded());
    });
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(openWhenCalled, std::vector<bool>{false});
}

TEST_F(HistoryPanelControllerTest, DuringTheClearAllQuestionTypingIsSwallowedAndEscapeOnlyEndsIt) {
    addTexts(2);
    openPanel();
    key(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(model.isConfirmingClearAll());
    type("x");
    EXPECT_EQ(model.query(), "");
    key(Qt::Key_Escape);
    EXPECT_FALSE(model.isConfirmingClearAll());
    EXPECT_TRUE(controller.isOpen());
}

TEST_F(HistoryPanelControllerTest, AnotherWindowBecomingActiveClosesThePanel) {
    addTexts(2);
    openPanel();
    QApplication::setActiveWindow(&controller.panel());
    ASSERT_TRUE(controller.panel().isActiveWindow());

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.isOpen(); }));
    EXPECT_FALSE(controller.hasKeyMonitor());
    EXPECT_FALSE(model.hasLoaded()) << "the model heard panelDidClose";
}

// Each close tells the owner once whether the activation goes back to the window in front before the
// panel opened: not when another window took it or the settings open next. Hiding the active panel
// also reports its loss of activation, which is that same close.
TEST_F(HistoryPanelControllerTest, EveryCloseTellsOnceWhetherTheActivationGoesBack) {
    std::vector<bool> told;
    controller.setOnClose([&](bool giveFocusBack) { told.push_back(giveFocusBack); });
    QWidget other;
    other.resize(200, 100);
    struct Case {
        const char* how;
        std::function<void()> close;
        bool giveFocusBack;
    };
    const Case cases[] = {
        {"Escape", [&] { key(Qt::Key_Escape); }, true},
        {"the trigger again", [&] { controller.toggle(); }, true},
        {"Ctrl+comma", [&] { key(Qt::Key_Comma, Qt::ControlModifier); }, false},
        {"another window active",
         [&] {
             other.show();
             QApplication::setActiveWindow(&other);
             ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.isOpen(); }));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        told.clear();
        openPanel();
        QApplication::setActiveWindow(&controller.panel());
        ASSERT_TRUE(controller.panel().isActiveWindow());
        c.close();
        settle();
        EXPECT_FALSE(controller.isOpen());
        EXPECT_EQ(told, std::vector<bool>{c.giveFocusBack});
        other.hide();
    }
}

TEST_F(HistoryPanelControllerTest, TheBannerFollowsTheAccessTestAtEachOpening) {
    openPanel();
    EXPECT_TRUE(controller.view().banner()->isHidden());
    controller.close();
    accessDenied = true;
    openPanel();
    EXPECT_FALSE(controller.view().banner()->isHidden());
}

} // namespace
} // namespace ostrel::test
