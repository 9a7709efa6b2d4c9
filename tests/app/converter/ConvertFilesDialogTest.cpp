/*
 * Checks the file dialog that presentConvertFilesDialog opens: its mode, its texts, the folder it
 * starts in and what it hands to its callback. The tests close it through accept and reject
 * instead of clicks. They hold it in a QPointer, which becomes null once the dialog is deleted, so
 * waiting for null shows that a closed dialog does not linger.
 */
#include "converter/ConvertFilesDialog.h"

#include "base/ScopedEnv.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

TEST(ConvertFilesDialogTest, AsksForExistingFilesAndHandsOverWhatTheUserAccepts) {
    TemporaryDirectory folder;
    std::ofstream(folder / "a.png") << "a";
    std::vector<QList<QUrl>> answers;
    QPointer<QFileDialog> dialog = presentConvertFilesDialog(nullptr, QString::fromStdString(folder.path().string()),
                                                             [&](const QList<QUrl>& urls) { answers.push_back(urls); });
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose files to convert"));
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.path().string())) << "opens where it is told";
    EXPECT_TRUE(answers.empty());

    const QString file = QString::fromStdString((folder / "a.png").string());
    dialog->selectFile(file);
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog.data())->accept();  // as the Choose button does
    EXPECT_EQ(answers, (std::vector<QList<QUrl>>{{QUrl::fromLocalFile(file)}}));
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "the dialog goes once it is closed";
}

TEST(ConvertFilesDialogTest, ACancelledDialogHandsOverNothing) {
    TemporaryDirectory home;
    // Set before the dialog opens, because the empty folder passed below falls back to the home
    // folder.
    const ScopedEnv homeFolder("HOME", home.path().c_str());
    bool answered = false;
    QPointer<QFileDialog> dialog = presentConvertFilesDialog(nullptr, QString(), [&](const QList<QUrl>&) { answered = true; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(home.path().string()))
        << "without a folder, the home folder";
    dialog->reject();
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // Checked only once the dialog is gone, so an answer given while it closes would be caught
    // too.
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace ostrel::test
