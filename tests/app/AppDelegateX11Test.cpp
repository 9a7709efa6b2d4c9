// Converted files copied by the delegate on a real X server: they are on the clipboard for other
// applications, kept in the history once, as copied by Ostrel, and never captured as a copy of their own.
#include "ClipboardOwnerProcess.h"
#include "X11DelegateFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

class AppDelegateX11Test : public test::X11DelegateFixture {
protected:
    // Another application copies a text, and the history holds it.
    void copyAndWait(const std::string& text) {
        owner = std::make_unique<test::ClipboardOwnerProcess>(QStringList{"--target", QString::fromStdString("UTF8_STRING=" + text)});
        ASSERT_TRUE(owner->ready());
        ASSERT_TRUE(waitFor([&] { return stored(text).has_value(); })) << text << " was not recorded";
    }

    std::unique_ptr<test::ClipboardOwnerProcess> owner;
};

TEST_F(AppDelegateX11Test, CopiedConvertedFilesAreKeptOnceAndNeverCapturedAgain) {
    ASSERT_NO_FATAL_FAILURE(launch());
    copyAndWait("before");

    const auto first = home.path() / "photo.png";
    const auto second = home.path() / "scan.pdf";
    std::ofstream(first) << "not really a picture";
    std::ofstream(second) << "%PDF-1.4";
    delegate.copyConverted({first, second});
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->urls(), (QList<QUrl>{QUrl::fromLocalFile(first.c_str()), QUrl::fromLocalFile(second.c_str())}));

    // A later copy by another application is recorded after whatever the write could have caused.
    copyAndWait("after");
    const std::vector<ClipItem> history = items();
    ASSERT_EQ(history.size(), 3u) << "before, the converted files, after";
    const ClipItem& converted = history[1];
    EXPECT_EQ(converted.fileCount, 2);
    EXPECT_EQ(converted.source, (SourceApp{"org.ostrel.Ostrel", "Ostrel"}));
    EXPECT_EQ(converted.copyCount, 1) << "recorded by the delegate, not captured a second time";
}

} // namespace
} // namespace ostrel
