// The tray icon of the real program in a real XEmbed tray (trayer): it shows there, a click opens the
// status panel past it and the next closes it, files sent over the bus or with the launch open the
// panel under it, files dropped on it reach the converter, a second launch opens the panel, and the
// icon stands out on a light and on a dark tray, also on one that comes while the program runs.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "XClients.h"
#include "pictures/PictureRecipe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRect>
#include <QUrl>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ostrel::test {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The WCAG contrast ratio of two colours.
double contrast(Rgb a, Rgb b) {
    const auto luminance = [](Rgb c) {
        const auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the screen shows in `rect`, row by row, read from the root window of a 24-bit screen.
std::vector<Rgb> screenPixels(const QRect& rect) {
    std::vector<Rgb> pixels;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(rect.x()),
                      static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                      static_cast<std::uint16_t>(rect.height()), ~0u),
        nullptr);
    if (image && xcb_get_image_data_length(image) >= rect.width() * rect.height() * 4) {
        const std::uint8_t* data = xcb_get_image_data(image);
        for (int i = 0; i < rect.width() * rect.height(); ++i) pixels.push_back({data[4 * i + 2], data[4 * i + 1], data[4 * i]});
    }
    std::free(image);
    xcb_disconnect(connection);
    return pixels;
}

class OstrelTrayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_tray_tests"); }

    // A tray along the top edge, at the right as the README starts it: it reserves no strip of the
    // screen, so the program's panel can only keep off the icon by knowing where it is.
    static QStringList readmeTray() {
        return {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--SetDockType", "true",
                "--SetPartialStrut", "false"};
    }

    void startTray(const QStringList& arguments) {
        tray.start("trayer", arguments);
        ASSERT_TRUE(tray.waitForStarted(10'000));
        ASSERT_TRUE(eventually([&] { return !trayWindows().isEmpty(); })) << "trayer shows";
    }

    void startProgram(const QStringList& arguments = {}) {
        session.environment().insert("QT_LOGGING_RULES", "ostrel.panel.debug=true;ostrel.convert.debug=true");
        session.start(arguments);
        ASSERT_TRUE(eventually([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.ostrel.Ostrel").value();
        })) << session.errors();
    }

    void TearDown() override {
        session.stop();
        tray.terminate();
        tray.waitForFinished(5000);
    }

    QStringList trayWindows() { return searchWindows({"--onlyvisible", "--pid", QString::number(tray.processId())}); }

    // The program's window that the tray holds.
    QString iconWindow() { return trayedWindow(tray.processId(), session.process().processId()); }

    // Where the icon shows once the tray has taken it in and made room for it.
    QRect iconPlace() {
        QString icon;
        EXPECT_TRUE(eventually([&] { return !(icon = iconWindow()).isEmpty(); })) << "the icon is in the tray: " << session.errors();
        std::optional<QRect> place;
        std::optional<QRect> before;
        // Settled: the same twice in a row.
        EXPECT_TRUE(eventually([&] {
            before = std::exchange(place, geometryOf(icon));
            return place && place->width() > 1 && place == before;
        }));
        return place.value_or(QRect());
    }

    // The status panel: the program's visible window titled "Ostrel" that is larger than an icon.
    QString panelWindow() { return test::panelWindow(session.process().processId(), "Ostrel"); }

    std::optional<QRect> openPanelFrame() {
        QString panel;
        if (!eventually([&] { return !(panel = panelWindow()).isEmpty(); })) return std::nullopt;
        return geometryOf(panel);
    }

    void click(const QRect& on) {
        run("xdotool", {"mousemove", QString::number(on.center().x()), QString::number(on.center().y()), "click", "1"});
    }

    bool picked(int files) {
        return session.errors().find("ostrel.convert: picked " + std::to_string(files) + " files") != std::string::npos;
    }

    QProcess tray;
    OstrelSession session;
    TemporaryDirectory folder;
};

TEST_F(OstrelTrayTest, AClickOpensTheStatusPanelBelowTheIconAndTheNextClickOnTheIconClosesIt) {
    startTray(readmeTray());
    startProgram();
    const QRect icon = iconPlace();
    EXPECT_TRUE(panelWindow().isEmpty()) << "closed at launch";

    for (int round = 0; round < 2; ++round) {
        click(icon);
        const auto frame = openPanelFrame();
        ASSERT_TRUE(frame) << session.errors();
        EXPECT_FALSE(frame->intersects(icon)) << "the panel keeps off the icon";
        EXPECT_GT(frame->top(), icon.bottom()) << "below it";
        EXPECT_LE(frame->top(), icon.bottom() + 8) << "right below it";
        EXPECT_LE(frame->right(), 1919) << "on the screen";

        click(icon);
        EXPECT_TRUE(eventually([&] { return panelWindow().isEmpty(); })) << "the next click closes it: " << session.errors();
    }
}

TEST_F(OstrelTrayTest, FilesSentOverTheBusOpenTheStatusPanelWithThem) {
    startTray(readmeTray());
    startProgram();
    QStringList uris;
    for (const char* name : {"one.png", "two.jpg"}) {
        writePicture(folder.path() / name, {.suffix = std::filesystem::path(name).extension().string()});
        uris << QUrl::fromLocalFile(QString::fromStdString((folder.path() / name).string())).toString();
    }
    const QRect icon = iconPlace();
    QDBusMessage call = QDBusMessage::createMethodCall("org.ostrel.Ostrel", "/org/ostrel/Ostrel", "org.ostrel.Ostrel",
                                                       "convertFiles");
    call << uris;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30'000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const auto frame = openPanelFrame();
    ASSERT_TRUE(frame) << session.errors();
    EXPECT_GT(frame->top(), icon.bottom());
    EXPECT_TRUE(eventually([&] { return picked(2); })) << session.errors();
}

// `ostrel picture.png` while none runs: the panel waits for the tray to take the icon in, and opens
// under it rather than at the corner where the icon's window first was.
TEST_F(OstrelTrayTest, FilesThatComeWithTheLaunchOpenThePanelUnderTheIcon) {
    writePicture(folder.path() / "cold.png", {.suffix = ".png"});
    startTray(readmeTray());
    startProgram({QString::fromStdString((folder.path() / "cold.png").string())});
    const auto frame = openPanelFrame();
    ASSERT_TRUE(frame) << session.errors();
    const QRect icon = iconPlace();
    EXPECT_GT(frame->top(), icon.bottom()) << "below the icon";
    EXPECT_LE(std::abs(frame->center().x() - icon.center().x()), std::max(2, frame->width() / 2))
        << "near it, not at the other end of the screen: " << frame->x() << " for the icon at " << icon.x();
    EXPECT_TRUE(eventually([&] { return picked(1); })) << session.errors();
}

// A file dragged out of another program onto the icon: the panel opens as the drag arrives, and the
// drop hands the file to the converter.
TEST_F(OstrelTrayTest, AFileDroppedOnTheIconOpensThePanelAndReachesTheConverter) {
    startTray(readmeTray());
    startProgram();
    const QRect icon = iconPlace();
    const auto file = folder.path() / "dragged.png";
    writePicture(file, {.suffix = ".png"});
    QProcess source;
    source.start(QStringLiteral(OSTREL_DRAG_SOURCE), {QString::fromStdString(file.string())});
    QPoint from;
    ASSERT_TRUE(eventually([&] {
        if (!source.canReadLine()) return false;
        const QStringList words = QString::fromUtf8(source.readLine()).trimmed().split(' ');
        if (words.size() == 3 && words[0] == "ready") from = QPoint(words[1].toInt(), words[2].toInt());
        return !from.isNull();
    })) << "the drag source shows";

    run("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + (icon.center() - from) * step / 10;
        run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    EXPECT_TRUE(eventually([&] { return !panelWindow().isEmpty(); })) << "the panel opens as the drag is over the icon";
    EXPECT_FALSE(picked(1)) << "nothing is dropped yet";
    run("xdotool", {"mouseup", "1"});
    EXPECT_TRUE(eventually([&] { return picked(1); })) << session.errors();
    EXPECT_TRUE(eventually([&] { return source.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(source.readLine()).trimmed(), "dropped");
    EXPECT_FALSE(panelWindow().isEmpty()) << "and the panel stays open";
    source.kill();
    source.waitForFinished(5000);
}

TEST_F(OstrelTrayTest, ASecondLaunchWithoutFilesOpensThePanelUnderTheIcon) {
    startTray(readmeTray());
    startProgram();
    const QRect icon = iconPlace();
    QProcess second;
    second.setProcessEnvironment(session.environment());
    second.start(QStringLiteral(OSTREL_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const auto frame = openPanelFrame();
    ASSERT_TRUE(frame) << session.errors();
    EXPECT_GT(frame->top(), icon.bottom());
    EXPECT_EQ(session.process().state(), QProcess::Running);
}

// Makes the tray manager of screen 0 name the colour icons are to be drawn in: the foreground of its
// _NET_SYSTEM_TRAY_COLORS (then error, warning and success, 16 bits a channel).
bool nameTrayColours(Rgb foreground) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
    const xcb_window_t manager = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    const auto wide = [](int channel) { return static_cast<std::uint32_t>(channel * 257); };
    const std::uint32_t colours[12] = {wide(foreground.r), wide(foreground.g), wide(foreground.b), 0xffff, 0, 0,
                                       0xffff, 0xffff, 0, 0, 0xffff, 0};
    if (manager != XCB_WINDOW_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, manager, atom("_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, 12, colours);
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return manager != XCB_WINDOW_NONE;
}

// What the screen shows of the icon: its strongest pixel against the tray around it, and whether a
// pixel has the colour `named`.
struct IconLook {
    double strongest = 0;
    Rgb background;
    bool hasNamed = false;
};

IconLook lookAt(const QRect& icon, std::optional<Rgb> named) {
    IconLook look;
    const std::vector<Rgb> pixels = screenPixels(icon.adjusted(-1, -1, 1, 1));
    if (pixels.empty()) return look;
    look.background = pixels.front(); // the tray's own corner, outside the icon
    for (const Rgb& pixel : pixels) look.strongest = std::max(look.strongest, contrast(pixel, look.background));
    look.hasNamed = named && std::find(pixels.begin(), pixels.end(), *named) != pixels.end();
    return look;
}

// The tray draws itself, and the icon is drawn anew for it once it is in: measured until it stands out
// (in the colour named, when there is one), or for ten seconds.
IconLook lookUntilItStandsOut(const QRect& icon, std::optional<Rgb> named = std::nullopt) {
    IconLook look;
    eventually([&] {
        look = lookAt(icon, named);
        return look.strongest >= 3.0 && (!named || look.hasNamed);
    });
    return look;
}

std::string describe(const IconLook& look) {
    return "the icon against its tray (" + std::to_string(look.background.r) + "," + std::to_string(look.background.g) +
           "," + std::to_string(look.background.b) + "): " + std::to_string(look.strongest);
}

QStringList tinted(const char* tint) { return {"--transparent", "true", "--alpha", "0", "--tint", tint}; }

// The icon on trays of three looks: a light one, a dark one, and one that names the colour icons are
// to be drawn in. Measured on the screen: the icon's strongest pixel against the tray around it.
TEST_F(OstrelTrayTest, TheIconStandsOutOnALightAndOnADarkTray) {
    const struct {
        const char* what;
        const char* tint;
        std::optional<Rgb> named;
    } trays[] = {
        {"light", "0xf0f0f0", std::nullopt},
        {"dark", "0x202020", std::nullopt},
        {"naming its colours", "0x202020", Rgb{255, 128, 0}},
    };
    for (const auto& look : trays) {
        SCOPED_TRACE(look.what);
        startTray(readmeTray() + tinted(look.tint));
        if (look.named) {
            ASSERT_TRUE(nameTrayColours(*look.named));
        }
        startProgram();
        const IconLook seen = lookUntilItStandsOut(iconPlace(), look.named);
        EXPECT_GE(seen.strongest, 3.0) << describe(seen) << session.errors();
        if (look.named) {
            EXPECT_TRUE(seen.hasNamed) << "drawn in the tray's colour";
        }
        session.stop();
        tray.terminate();
        tray.waitForFinished(5000);
    }
}

// The ink is chosen again as the tray changes under a running program: a tray restarted with the other
// background takes the icon in and it stands out there, and a tray that comes to name its colours
// has the icon drawn in them.
TEST_F(OstrelTrayTest, TheIconIsDrawnAgainForANewTrayAndForNewTrayColours) {
    startTray(readmeTray() + tinted("0xf0f0f0"));
    startProgram();
    IconLook seen = lookUntilItStandsOut(iconPlace());
    ASSERT_GE(seen.strongest, 3.0) << "on the light tray: " << describe(seen) << session.errors();

    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(5000));
    startTray(readmeTray() + tinted("0x202020"));
    const QRect icon = iconPlace();
    seen = lookUntilItStandsOut(icon);
    EXPECT_GE(seen.strongest, 3.0) << "on the dark tray that came after: " << describe(seen) << session.errors();

    const Rgb orange{255, 128, 0};
    ASSERT_TRUE(nameTrayColours(orange));
    seen = lookUntilItStandsOut(icon, orange);
    EXPECT_TRUE(seen.hasNamed) << "drawn in the colour the tray names now: " << describe(seen) << session.errors();
    EXPECT_EQ(session.process().state(), QProcess::Running);
}

} // namespace
} // namespace ostrel::test
