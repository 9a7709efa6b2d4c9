// What the program says of files it did not take because it is converting others: the files by their
// names, at most three of them, and when to send them again.
#include "shell/BusyConverterNotice.h"

#include "FakeNotifier.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

QList<QUrl> files(std::initializer_list<const char*> names) {
    QList<QUrl> urls;
    for (const char* name : names) urls << QUrl::fromLocalFile(QStringLiteral("/home/me/Music/") + QString::fromUtf8(name));
    return urls;
}

TEST(BusyConverterNoticeTest, TheNoticeNamesTheFilesAndWhenToSendThemAgain) {
    const QString after = QStringLiteral(" when the conversion under way has finished; its progress is in the status panel.");
    const struct {
        QList<QUrl> sent;
        QString body;
    } cases[] = {
        {files({"tone.wav"}), QStringLiteral("\u201Ctone.wav\u201D was not taken. Send it again") + after},
        {files({"a.wav", "b.wav"}), QStringLiteral("\u201Ca.wav\u201D and \u201Cb.wav\u201D were not taken. Send them again") + after},
        {files({"a.wav", "b.wav", "c.wav"}),
         QStringLiteral("\u201Ca.wav\u201D, \u201Cb.wav\u201D and \u201Cc.wav\u201D were not taken. Send them again") + after},
        {files({"a.wav", "b.wav", "c.wav", "d.wav"}),
         QStringLiteral("\u201Ca.wav\u201D, \u201Cb.wav\u201D, \u201Cc.wav\u201D and 1 more file were not taken. Send them again") +
             after},
        {files({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}),
         QStringLiteral("\u201Ca.wav\u201D, \u201Cb.wav\u201D, \u201Cc.wav\u201D and 2 more files were not taken. Send them again") +
             after},
        // A name cannot pass itself off as another, nor turn the sentence around it.
        {files({"photo\u202Egnp.exe", "notes\u202B.wav"}),
         QStringLiteral("\u201C\u2068photo<U+202E>gnp.exe\u2069\u201D and \u201C\u2068notes<U+202B>.wav\u2069\u201D were "
                        "not taken. Send them again") +
             after},
    };
    for (const auto& c : cases) {
        FakeNotifier notifier;
        BusyConverterNotice::tell(notifier, c.sent);
        ASSERT_EQ(notifier.shown.size(), 1u);
        EXPECT_EQ(notifier.shown[0].first, "Ostrel is busy converting other files");
        EXPECT_EQ(notifier.shown[0].second, c.body) << c.sent.size();
    }
}

} // namespace
} // namespace ostrel
