// The road of one copied item through the real program: other X clients copy, ostrel records them in
// history.sqlite.

#include "EnsureQtApplication.h"
#include "MappedPlugIns.h"
#include "OstrelSession.h"
#include "PictureRecipe.h"
#include "SelectionOwnerLog.h"
#include "StallTriggerProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <map>

namespace ostrel::test {
namespace {

using Types = std::vector<std::string>;

class OstrelCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    OstrelCaptureTest() {
        // The program says in its debug log when it is done with each change.
        session.environment().insert("QT_LOGGING_RULES", "ostrel.capture.debug=true");
    }

    // How many changes the program has finished reading (or decided not to read) so far.
    int readsDone() {
        const std::string log = session.errors();
        int count = 0;
        for (auto at = log.find(": read "); at != std::string::npos; at = log.find(": read ", at + 1)) ++count;
        return count;
    }

    // Copies and waits until ostrel is done with the copy; then its owner quits (with its window, so
    // that it is no longer the front application), and another copy shows that ostrel still records.
    // That copy comes from a window of its own in front: a copy is the front application's, and the
    // first one's window may still be in front. Gives the targets the first copy's owner was asked for.
    QStringList copyAndSeeWhatWasAskedFor(const QStringList& arguments) {
        const int before = readsDone();
        ClipboardOwnerProcess first(arguments);
        EXPECT_TRUE(first.ready());
        EXPECT_TRUE(eventually([&] { return readsDone() > before; })) << "ostrel never looked at the copy";
        QStringList asked;
        for (const QString& line : first.finish().split('\n')) {
            if (line.startsWith("request ")) asked.push_back(line.mid(8));
        }
        const std::string marker = "marker " + std::to_string(++markers_);
        session.copy({"--show", "--class", "marker,Marker", "--target", QString::fromStdString("UTF8_STRING=" + marker)});
        EXPECT_TRUE(session.waitForRow(marker)) << session.errors();
        return asked;
    }

    // Writes bytes to a file in the session's folder, for an owner's --target-file.
    QString file(const std::string& name, const std::string& bytes) {
        std::ofstream(session.path(name).toStdString(), std::ios::binary) << bytes;
        return session.path(name);
    }

    OstrelSession session;
    int markers_ = 0;
};

TEST_F(OstrelCaptureTest, TextHtmlImageAndFilesLandAsEntries) {
    session.installDesktopFile("org.example.Editor", "Name=Example Editor\nStartupWMClass=Editor\n");
    session.startCapturing();

    session.copy({"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=Plain words",
                  "--target", "application/x-editor-private=internal"});
    auto text = session.waitForRow("Plain words");
    ASSERT_TRUE(text) << session.errors();
    EXPECT_EQ(text->kind, "text");
    EXPECT_EQ(text->types, (Types{"public.utf8-plain-text"}));
    EXPECT_EQ(text->sourceBundle, "org.example.Editor");
    EXPECT_EQ(text->sourceName, "Example Editor");

    session.copy({"--target", "text/html=<p>Rich <b>words</b></p>"});
    auto html = session.waitForRow("Rich words");
    ASSERT_TRUE(html) << "HTML alone is stored with its plain text";
    EXPECT_EQ(html->kind, "text");
    EXPECT_EQ(html->types, (Types{"public.html", "public.utf8-plain-text"}));

    const Bytes png = makePNG(40, 30);
    session.copy({"--target-file", "image/png=" + file("copied.png", toString(png))});
    ASSERT_TRUE(eventually([&] { return session.rows().back().kind == "image"; })) << session.errors();
    const HistoryRow image = session.rows().back();
    EXPECT_EQ(image.imageWidth, 40);
    EXPECT_EQ(image.imageHeight, 30);
    EXPECT_EQ(image.types, (Types{"public.png"}));

    session.copy({"--target", "text/uri-list=file:///home/u/one.txt\r\nfile:///home/u/two.pdf\r\nfile:///home/u/three%20x.png\r\n",
                  "--target", "x-special/gnome-copied-files=copy\nfile:///home/u/one.txt",
                  "--target", "UTF8_STRING=/home/u/one.txt"});
    ASSERT_TRUE(eventually([&] { return session.rows().back().kind == "file"; })) << session.errors();
    const HistoryRow files = session.rows().back();
    EXPECT_EQ(files.fileCount, 3);
    EXPECT_EQ(files.types,
              (Types{"public.utf8-plain-text", "public.file-url", "public.file-url", "public.file-url"}));
}

// Any application may offer a picture; the program reads it with libvips' own loaders, and none of the
// plug-ins that would bring ImageMagick, poppler, OpenSlide, libjxl or libheif into it.
TEST_F(OstrelCaptureTest, ACapturedPictureBringsNoLibvipsPlugInIntoTheProgram) {
    session.startCapturing();
    const Bytes png = makePNG(640, 480);
    session.copy({"--target-file", "image/png=" + file("screenshot.png", toString(png))});
    ASSERT_TRUE(eventually([&] { return session.rows().back().kind == "image"; })) << session.errors();
    EXPECT_EQ(session.rows().back().imageWidth, 640) << "read with a loader of libvips' own";
    std::string mapped;
    for (const auto& name : mappedVipsPlugIns(static_cast<pid_t>(session.process().processId()))) mapped += name + " ";
    EXPECT_EQ(mapped, "");
}

// A copy that is not to be recorded is asked for its list of targets at most: not its text, nor its
// list of files.
TEST_F(OstrelCaptureTest, SecretsAndRestoredContentAreNotRecorded) {
    session.startCapturing();
    const QStringList files{"--target", "text/uri-list=file:///home/u/passwords.kdbx\r\n"};
    EXPECT_EQ(copyAndSeeWhatWasAskedFor(files + QStringList{"--target", "UTF8_STRING=hunter2", "--target",
                                                            "x-kde-passwordManagerHint=secret"}),
              QStringList{"TARGETS"});
    EXPECT_EQ(copyAndSeeWhatWasAskedFor(files + QStringList{"--target", "UTF8_STRING=written back", "--target",
                                                            "org.ostrel.Ostrel.restored=1"}),
              QStringList{"TARGETS"});
    EXPECT_TRUE(copyAndSeeWhatWasAskedFor({"--target", "UTF8_STRING=after the secrets"}).contains("UTF8_STRING"));
    ASSERT_TRUE(session.waitForRow("after the secrets"));
    EXPECT_FALSE(session.row("hunter2"));
    EXPECT_FALSE(session.row("written back"));
}

TEST_F(OstrelCaptureTest, CopiesFromIgnoredApplicationsAreNotRecorded) {
    session.installDesktopFile("org.keepassxc.KeePassXC", "Name=KeePassXC\n");
    session.installDesktopFile("org.example.Private", "Name=Private Notes\n");
    // The user's own list, as a launch argument: [{"bundleID":"org.example.Private","name":"Private Notes"}].
    const QByteArray ignored = R"([{"bundleID":"org.example.Private","name":"Private Notes"}])";
    session.startCapturing({"-ignoredApps", "<" + QString::fromLatin1(ignored.toHex()) + ">"});

    // The front application alone decides: the owner is not even asked for its targets.
    const QStringList files{"--target", "text/uri-list=file:///home/u/private.txt\r\n"};
    EXPECT_EQ(copyAndSeeWhatWasAskedFor(files + QStringList{"--show", "--class", "keepassxc,KeePassXC", "--target",
                                                            "UTF8_STRING=from the password manager"}),
              QStringList{});
    EXPECT_EQ(copyAndSeeWhatWasAskedFor(files + QStringList{"--show", "--class", "private,Private", "--gtk-id",
                                                            "org.example.Private", "--target",
                                                            "UTF8_STRING=from the private notes"}),
              QStringList{});
    EXPECT_TRUE(copyAndSeeWhatWasAskedFor({"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=from an editor"})
                    .contains("UTF8_STRING"));
    const auto editor = session.waitForRow("from an editor");
    ASSERT_TRUE(editor) << session.errors();
    EXPECT_EQ(editor->sourceBundle, "Editor") << "no desktop file: the window class names the application";
    EXPECT_FALSE(session.row("from the password manager"));
    EXPECT_FALSE(session.row("from the private notes"));
}

TEST_F(OstrelCaptureTest, CopyingTheSameTextTwiceBumpsOneEntry) {
    session.startCapturing();
    session.copy({"--target", "UTF8_STRING=twice"});
    ASSERT_TRUE(session.waitForRow("twice"));
    session.copy({"--target", "UTF8_STRING=in between"});
    ASSERT_TRUE(session.waitForRow("in between"));
    session.copy({"--target", "UTF8_STRING=twice"});
    ASSERT_TRUE(eventually([&] { return session.row("twice")->copyCount == 2; })) << session.errors();
    int entries = 0;
    for (const auto& row : session.rows()) entries += row.title == "twice";
    EXPECT_EQ(entries, 1);
}

TEST_F(OstrelCaptureTest, TextThatIsNotUTF8IsRecordedAsItCame) {
    session.startCapturing();
    const std::string latin1 = "caf\xe9 cr\xe8me";
    session.copy({"--target-file", "UTF8_STRING=" + file("latin1.txt", latin1)});
    const auto row = session.waitForRow("caf\uFFFD cr\uFFFDme");
    ASSERT_TRUE(row) << session.errors();
    EXPECT_EQ(row->kind, "text");
    EXPECT_EQ(row->data, std::vector<std::string>{latin1}) << "the bytes are kept as they came";
}

TEST_F(OstrelCaptureTest, NothingIsRecordedWhilePaused) {
    // The program says in its debug log what it did with each change.
    session.environment().insert("QT_LOGGING_RULES", "ostrel.capture.debug=true");
    session.start({"-isPaused", "true"});
    ASSERT_TRUE(eventually([&] { return session.errors().find("following the clipboard") != std::string::npos; }))
        << session.errors();
    ClipboardOwnerProcess& owner = session.copy({"--target", "UTF8_STRING=while paused"});
    ASSERT_TRUE(eventually([&] { return session.errors().find("not read, the history is paused") != std::string::npos; }))
        << session.errors();
    EXPECT_TRUE(session.rows().empty());
    EXPECT_FALSE(owner.finish().contains("request TARGETS")) << "a change seen while paused is not even read";
    EXPECT_EQ(session.process().state(), QProcess::Running) << session.errors();
}

TEST_F(OstrelCaptureTest, ACopyStaysPasteableAfterItsOwnerQuitsButASecretDoesNot) {
    session.startCapturing();
    SelectionOwnerLog log;
    ClipboardOwnerProcess secret({"--target", "UTF8_STRING=hunter2", "--target", "x-kde-passwordManagerHint=secret"});
    ASSERT_TRUE(secret.ready());
    ASSERT_TRUE(secret.wasAskedFor("TARGETS", 10'000));
    secret.finish();
    ASSERT_TRUE(eventually([&] { return !log.entries().empty() && log.entries().back().kind != SelectionOwnerLog::Entry::Kind::owner; }));
    const std::size_t secretGone = log.entries().size();

    ClipboardOwnerProcess& owner = session.copy({"--target", "UTF8_STRING=still pasteable", "--target",
                                                 "text/html=<b>still</b> pasteable"});
    ASSERT_TRUE(session.waitForRow("still pasteable")) << session.errors();
    owner.finish();
    const auto read = [](const QString& target) {
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", target});
        eventually([&] { return xclip.state() == QProcess::NotRunning; });
        return xclip.readAllStandardOutput().toStdString();
    };
    ASSERT_TRUE(eventually([&] { return read("UTF8_STRING") == "still pasteable"; })) << session.errors();
    EXPECT_EQ(read("text/html"), "<b>still</b> pasteable");

    // After the secret's owner went, the clipboard stayed empty until the next copy: its owner, its
    // departure, and ostrel serving it.
    const auto& entries = log.entries();
    ASSERT_EQ(entries.size(), secretGone + 3);
    EXPECT_EQ(entries[secretGone].kind, SelectionOwnerLog::Entry::Kind::owner);
    EXPECT_NE(entries[secretGone + 1].kind, SelectionOwnerLog::Entry::Kind::owner);
    EXPECT_EQ(entries[secretGone + 2].kind, SelectionOwnerLog::Entry::Kind::owner);
    EXPECT_EQ(session.rows().size(), 2u) << "the probe and the copy; serving it recorded nothing";
}

TEST_F(OstrelCaptureTest, AnOwnerChangingItsContentMidReadNeverYieldsAMixedEntry) {
    session.startCapturing();
    // After each answer the owner takes the clipboard again with the next generation, five times.
    session.copy({"--generations", "5", "--target", "UTF8_STRING=text gen%g", "--target", "text/rtf={\\rtf1 rtf gen%g}",
                  "--target", "text/html=<p>html gen%g</p>", "--target", "image/png=png gen%g"});
    ASSERT_TRUE(session.waitForRow("text gen5")) << session.errors();
    int checked = 0;
    for (const auto& row : session.rows()) {
        if (!row.title.starts_with("text gen")) continue;
        const std::string g = row.title.substr(8);
        EXPECT_EQ(row.data, (std::vector<std::string>{"text gen" + g, "{\\rtf1 rtf gen" + g + "}",
                                                      "<p>html gen" + g + "</p>", "png gen" + g}))
            << "entry " << row.title << " mixes what the owner served";
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

// While nothing is copied the capture thread sleeps; the rest of the program wakes only for the
// memory check, which looks at the pressure for the tray icon's dot: every 5 s, or, where the kernel
// tells when tasks stall on memory, once a minute. Counted over 20 s.
TEST_F(OstrelCaptureTest, WhileNothingIsCopiedOnlyTheMemoryCheckWakesTheProgram) {
    // A check wakes the main thread for its timer and its result, and the worker that reads /proc.
    constexpr std::int64_t wakeUpsPerCheck = 4;
    // Waiting on stalls: at most one look, and what ends after the start's work (the release of the
    // memory it freed, an idle background thread ending).
    const std::int64_t allowed = kernelTakesStallTriggers() ? wakeUpsPerCheck + 2 : (20 / 5 + 1) * wakeUpsPerCheck;
    session.startCapturing();
    // The wake-ups of each thread between two readings, by thread name.
    const auto wakeUpsBetween = [](const auto& before, const auto& after) {
        std::map<std::string, std::int64_t> wakeUps;
        for (const auto& [tid, thread] : after) {
            const auto was = before.find(tid);
            if (was == before.end()) continue;
            if (const std::int64_t count = thread.voluntary - was->second.voluntary; count > 0) wakeUps[thread.name] += count;
        }
        return wakeUps;
    };
    const auto described = [](const std::map<std::string, std::int64_t>& wakeUps) {
        std::string text;
        for (const auto& [name, count] : wakeUps) text += name + " woke " + std::to_string(count) + " times; ";
        return text;
    };
    // Without a tray (as here) the launch's last step is to say so, a few seconds in.
    ASSERT_TRUE(eventually([&] { return session.errors().find("no system tray shows the icon") != std::string::npos; }))
        << session.errors();
    // The probe copy has been recorded; let what its recording set going come to rest (a second
    // without a wake-up, on a busy machine within ten), then count.
    auto before = session.threadSwitches();
    for (int second = 0; second < 10; ++second) {
        eventually([] { return false; }, 1000);
        const auto now = session.threadSwitches();
        const bool quiet = wakeUpsBetween(before, now).empty();
        before = now;
        if (quiet) break;
    }
    QDeadlineTimer twentySeconds(20'000);
    eventually([&] { return twentySeconds.hasExpired(); }, 21'000);
    const auto after = session.threadSwitches();

    int captureThreads = 0;
    for (const auto& [tid, thread] : after) {
        if (thread.name == "ostrel-capture" && before.contains(tid)) ++captureThreads;
    }
    auto wakeUps = wakeUpsBetween(before, after);
    const std::string woken = described(wakeUps);
    EXPECT_EQ(captureThreads, 1);
    EXPECT_EQ(wakeUps.count("ostrel-capture"), 0u) << woken;
    std::int64_t others = 0;
    for (const auto& [name, count] : wakeUps) others += count;
    EXPECT_LE(others, allowed) << "more than the memory check's pace: " << woken;

    // The counting sees wake-ups: a copy wakes the capture thread.
    session.copy({"--target", "UTF8_STRING=wakes it"});
    ASSERT_TRUE(session.waitForRow("wakes it"));
    std::int64_t captureWakeUps = 0;
    for (const auto& [tid, thread] : session.threadSwitches()) {
        if (thread.name == "ostrel-capture" && after.contains(tid)) captureWakeUps = thread.voluntary - after.at(tid).voluntary;
    }
    EXPECT_GT(captureWakeUps, 0);
}

} // namespace
} // namespace ostrel::test
