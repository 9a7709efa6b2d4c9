// The history panel in the real program: opened with three taps of Ctrl, searched by typing, an
// entry pasted into the application that was in front, deleted and brought back. Another client
// copies, a helper window plays the application pasted into, and XTEST plays the user's keys.

#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "OstrelSession.h"
#include "PasteTargetProcess.h"
#include "PictureRecipe.h"
#include "X11Focus.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace ostrel::test {
namespace {

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The panel's window while it is shown.
std::optional<QString> panelWindow() {
    const QString ids = run("xdotool", {"search", "--onlyvisible", "--name", "^Clipboard History$"}).trimmed();
    if (ids.isEmpty()) return std::nullopt;
    return ids.split('\n').first();
}

std::optional<WindowGeometry> geometry(const QString& window) {
    std::map<QString, int> values;
    for (const QString& line : run("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
        const auto parts = line.split('=');
        if (parts.size() == 2) values[parts[0]] = parts[1].toInt();
    }
    if (!values.contains("WIDTH")) return std::nullopt;
    return WindowGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

class OstrelPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_panel_tests"); }

    // Ctrl pressed alone three times, as quickly as a person does (the X server keeps the pace, so a
    // busy machine cannot stretch it), after a pause that keeps the keys before it out of the gesture.
    // That pause, and those between typed letters, pace the input as a person would; nothing waits on
    // them for the program to catch up.
    void tripleControl() {
        spin(300);
        input.tapRepeatedly(XK_Control_L, 3, std::chrono::milliseconds(40));
    }

    void type(const std::string& word) {
        for (const char c : word) {
            input.tap(c == ' ' ? XK_space : static_cast<std::uint32_t>(c));
            spin(15);
        }
    }

    void chord(std::uint32_t modifier, std::uint32_t key) {
        input.press(modifier);
        input.tap(key);
        input.release(modifier);
    }

    bool panelShown(bool shown) {
        return eventually([&] { return panelWindow().has_value() == shown; }, 5'000);
    }

    // Waits until the panel is shown and holds the keyboard focus, so that keys typed next reach it.
    bool panelOpensFocused() {
        return panelShown(true) && waitUntilFocused(panelWindow().value_or("0").toUInt());
    }

    // The entry's trash batch: absent while it is listed, set while it waits in the trash for Undo.
    std::optional<std::int64_t> trashBatch(const std::string& title) {
        sqlite3* db = nullptr;
        std::optional<std::int64_t> batch;
        if (sqlite3_open_v2(session.historyFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT trash_batch FROM items WHERE title = ?", -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, title.c_str(), -1, SQLITE_TRANSIENT);
            if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW &&
                sqlite3_column_type(statement, 0) != SQLITE_NULL) {
                batch = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return batch;
    }

    // Writes a picture of the panel to build/test-output (outside the repository).
    void screenshot(const QString& name) {
        const auto window = panelWindow();
        ASSERT_TRUE(window) << "no panel to photograph for " << name.toStdString();
        const QString folder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/panel-" + name + ".png";
        QProcess import;
        import.start("import", {"-window", *window, file});
        ASSERT_TRUE(import.waitForFinished(20'000));
        EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    }

    OstrelSession session;
    FakeInput input;
};

TEST_F(OstrelPanelTest, TripleControlOpensSearchReturnPastesIntoTheFrontWindowDeleteAndUndo) {
    session.startCapturing();
    const std::string texts[] = {"alpha apricot", "banana bread", "cherry cake"};
    for (const std::string& text : texts) {
        session.copy({"--target", QString::fromStdString("UTF8_STRING=" + text)});
        ASSERT_TRUE(session.waitForRow(text)) << text << session.errors();
    }
    const std::size_t rowsBefore = session.rows().size();

    PasteTargetProcess target;
    ASSERT_TRUE(waitUntilFocused(target.window())) << "the paste target did not come to the front: " << describeFocus();

    // The pointer on the right half of the screen: the panel opens on the screen that holds it.
    run("xdotool", {"mousemove", "1500", "700"});
    tripleControl();
    ASSERT_TRUE(panelOpensFocused()) << "three taps of Ctrl open the panel, focused: " << describeFocus() << session.errors();
    const auto frame = geometry(*panelWindow());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 800);
    EXPECT_EQ(frame->height, 500);
    EXPECT_NEAR(frame->x + frame->width / 2, 960, 2) << "centred on the screen";
    EXPECT_LT(frame->y + frame->height / 2, 540) << "somewhat above the middle";

    // Typing filters: the entry found is not the newest, so pasting it shows the search worked.
    const int onlyOneListed = session.traced("listed 1 entries");
    type("banana");
    ASSERT_TRUE(eventually([&] { return session.traced("listed 1 entries") > onlyOneListed; }, 5'000))
        << "the search lists the one entry " << session.errors();
    input.tap(XK_Return);
    ASSERT_TRUE(panelShown(false)) << "choosing closes the panel";
    ASSERT_TRUE(eventually([&] { return target.text() == "banana bread"; }, 5'000))
        << "the front window received: " << target.output().toStdString();
    ASSERT_TRUE(eventually([&] { return session.row("banana bread")->copyCount == 2; }))
        << "the entry is marked used";

    // The pasted content is not captured as a copy of its own: a copy made after it is recorded, and
    // by then nothing else was.
    session.copy({"--target", "UTF8_STRING=date dessert"});
    ASSERT_TRUE(session.waitForRow("date dessert")) << session.errors();
    EXPECT_EQ(session.rows().size(), rowsBefore + 1);
    EXPECT_EQ(session.row("banana bread")->copyCount, 2);

    // The newest entry is focused when the panel opens again: Ctrl+Backspace sends it to the trash,
    // Ctrl+Z brings it back, Escape closes.
    const int listed = session.traced("listed");
    tripleControl();
    ASSERT_TRUE(panelOpensFocused()) << describeFocus();
    ASSERT_TRUE(eventually([&] { return session.traced("listed") > listed; }, 5'000)) << session.errors();
    const int undoOffered = session.traced("undo offered");
    chord(XK_Control_L, XK_BackSpace);
    ASSERT_TRUE(eventually([&] { return trashBatch("date dessert").has_value(); }, 5'000)) << "deleted";
    ASSERT_TRUE(eventually([&] { return session.traced("undo offered") > undoOffered; }, 5'000)) << session.errors();
    chord(XK_Control_L, XK_z);
    ASSERT_TRUE(eventually([&] { return !trashBatch("date dessert").has_value(); }, 5'000)) << "brought back";
    EXPECT_TRUE(session.row("date dessert"));
    input.tap(XK_Escape);
    EXPECT_TRUE(panelShown(false)) << "Escape closes";
    ASSERT_TRUE(waitUntilFocused(target.window())) << "the window that was in front has the focus again: " << describeFocus();
    input.tap(XK_x);
    EXPECT_TRUE(eventually([&] { return target.text() == "banana breadx"; }, 3'000))
        << "typing goes on in the window that was in front: " << target.output().toStdString();
    EXPECT_EQ(session.process().state(), QProcess::Running) << session.errors();
}

// The search text and Return sent at once, as a tool that types does: the entry pasted is the one the
// search finds, though the newest was focused when Return arrived.
TEST_F(OstrelPanelTest, ReturnSentAtOnceAfterTheSearchTextPastesWhatTheSearchFinds) {
    session.startCapturing();
    for (const std::string text : {"alpha apricot", "banana bread", "cherry cake"}) {
        session.copy({"--target", QString::fromStdString("UTF8_STRING=" + text)});
        ASSERT_TRUE(session.waitForRow(text)) << text << session.errors();
    }
    PasteTargetProcess target;
    ASSERT_TRUE(waitUntilFocused(target.window())) << "the paste target did not come to the front: " << describeFocus();
    const int listed = session.traced("listed");
    tripleControl();
    ASSERT_TRUE(panelOpensFocused()) << describeFocus() << session.errors();
    ASSERT_TRUE(eventually([&] { return session.traced("listed") > listed; }, 5'000)) << session.errors();

    for (const char c : std::string("banana")) input.tap(static_cast<std::uint32_t>(c));
    input.tap(XK_Return);
    ASSERT_TRUE(panelShown(false)) << "choosing closes the panel " << session.errors();
    ASSERT_TRUE(eventually([&] { return !target.text().isEmpty(); }, 5'000)) << session.errors();
    EXPECT_EQ(target.text().toStdString(), "banana bread");
}

TEST_F(OstrelPanelTest, PicturesOfThePanelInLightAndDark) {
    for (const QString appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance.toStdString());
        OstrelSession look;
        look.start({"-OstrelAppearance", appearance});
        ASSERT_TRUE(eventually([&] { return look.traced("open triggers ready") > 0; })) << look.errors();
        tripleControl();
        ASSERT_TRUE(panelOpensFocused()) << describeFocus() << look.errors();
        ASSERT_TRUE(eventually([&] { return look.traced("listed 0 entries") > 0; })) << look.errors();
        screenshot(appearance + "-empty");
        input.tap(XK_Escape);
        ASSERT_TRUE(panelShown(false));

        const Bytes png = makePNG(480, 300);
        const QString pngFile = look.path("photo.png");
        std::ofstream(pngFile.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        const std::pair<const char*, QStringList> copies[] = {
            {"file", {"--target", "text/uri-list=file://" + pngFile + "\r\n"}},
            {"image", {"--target-file", "image/png=" + pngFile}},
            {"colour", {"--target", "UTF8_STRING=#3A7BD5"}},
            {"text", {"--target", "UTF8_STRING=Dear team,\n\nthe release is ready for review.\nPlease look at the "
                                  "notes before Friday.\n\nThanks"}},
        };
        std::size_t count = 0;
        for (const auto& [kind, arguments] : copies) {
            look.copy(arguments);
            ++count;
            ASSERT_TRUE(eventually([&] { return look.rows().size() == count; })) << kind << look.errors();
        }
        // The newest entry is focused first; Down moves to the older ones. Each picture waits for its
        // entry's preview (and a file's thumbnail).
        int previews = look.traced("preview shown");
        int thumbnails = look.traced("thumbnail shown");
        tripleControl();
        ASSERT_TRUE(panelOpensFocused()) << describeFocus();
        for (const std::string kind : {"text", "colour", "image", "file"}) {
            ASSERT_TRUE(eventually([&] { return look.traced("preview shown") > previews; }, 5'000)) << kind << look.errors();
            if (kind == "file") {
                ASSERT_TRUE(eventually([&] { return look.traced("thumbnail shown") > thumbnails; }, 5'000)) << look.errors();
            }
            screenshot(appearance + "-" + QString::fromStdString(kind));
            previews = look.traced("preview shown");
            thumbnails = look.traced("thumbnail shown");
            input.tap(XK_Down);
        }
        const int asked = look.traced("clearing all asked");
        input.press(XK_Control_L);
        input.press(XK_Shift_L);
        input.tap(XK_BackSpace);
        input.release(XK_Shift_L);
        input.release(XK_Control_L);
        ASSERT_TRUE(eventually([&] { return look.traced("clearing all asked") > asked; }, 5'000)) << look.errors();
        screenshot(appearance + "-clear-all");
        const int ended = look.traced("clearing all no longer asked");
        input.tap(XK_Escape); // ends the confirmation
        ASSERT_TRUE(eventually([&] { return look.traced("clearing all no longer asked") > ended; }, 5'000));
        input.tap(XK_Escape); // closes
        EXPECT_TRUE(panelShown(false));
        EXPECT_EQ(look.rows().size(), count) << "the confirmation was cancelled";
    }
}

} // namespace
} // namespace ostrel::test
