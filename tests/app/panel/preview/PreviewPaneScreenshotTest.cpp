// Pictures of the pane for people to look at: a text, an image, a file, a list of files and a colour entry and two
// selected entries, each in a light and a dark palette, written to build/test-output (outside the repository).
#include "PreviewFixture.h"

#include "PictureRecipe.h"
#include "window/Appearance.h"
#include "xdg/ImageFileThumbnailer.h"
#include "xdg/ThemeIconSource.h"

#include <QDir>
#include <QVBoxLayout>

#include <fstream>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

// Draws six entries in two palettes, twelve pictures in all, with the theme's icon source and the
// image thumbnailer in place of the fakes. The drawing itself is checked only for not being one
// plain colour; the rest is left to the eye.
TEST(PreviewPaneScreenshotTest, WritesPicturesOfEachKindInLightAndDark) {
    const QString outputFolder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(outputFolder));
    TemporaryDirectory files;
    // The space makes the path need escaping in its file URL.
    const auto photo = files.path() / "holiday photo.png";
    {
        const Bytes png = makePNG(640, 400);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                     static_cast<std::streamsize>(png.size()));
    }

    const auto fileURL = [](const std::filesystem::path& path) {
        // Slashes are exempt from the escaping to keep the path separators, while the space in the
        // photo's name becomes %20.
        return "file://" + QUrl::toPercentEncoding(QString::fromStdString(path.string()), "/").toStdString();
    };
    struct Entry {
        const char* name;
        ClipSnapshot snapshot;
        bool selectTwo = false;
    };
    // The "files" entry holds an existing image, a path that is never created and a folder, so one
    // picture covers all three.
    const Entry entries[] = {
        {"text", textSnapshot("Dear team,\n\nthe release is ready for review. <b>Nothing</b> here is read as markup.\n"
                              "Please look at the notes before Friday.\n\nThanks")},
        {"image", ClipSnapshot{{{rep(PT::png, makePNG(480, 300))}}}},
        {"file", ClipSnapshot{{{rep(PT::fileURL, fileURL(photo))}}}},
        {"files", ClipSnapshot{{{rep(PT::fileURL, fileURL(photo))},
                                {rep(PT::fileURL, fileURL(files.path() / "moved away.pdf"))},
                                {rep(PT::fileURL, fileURL(files.path()))}}}},
        {"colour", textSnapshot("#3A7BD5")},
        {"summary", textSnapshot("pinned and selected"), true},
    };
    const std::pair<const char*, QPalette> palettes[] = {{"light", Appearance::light()}, {"dark", Appearance::dark()}};

    // The only folder given to the index lies in the temporary directory, not among the machine's
    // own application folders.
    const DesktopFileIndex index({files.path() / "applications"});
    ThemeIconSource iconSource(index);
    IconCache icons(iconSource);
    ImageFileThumbnailer thumbnailer;
    FakeDesktopServices desktop;

    for (const auto& entry : entries) {
        for (const auto& [paletteName, palette] : palettes) {
            // A new history for each picture keeps earlier entries out of it; the icon cache above
            // is shared by all of them.
            HistoryWorld world;
            const ClipID first = world.store.insert(entry.snapshot, SourceApp{"org.example.Editor", "Text Editor"},
                                                    world.clock.now()).id;
            if (entry.selectTwo) {
                world.pin(first);
                world.addText("another entry");
            }
            world.open();
            if (entry.selectTwo) {
                // The command click adds the last listed entry to the selection, which the summary
                // picture needs; the assertion stops the test if two are not selected.
                world.model.click(world.listedIDs().back(), EventFlags::command);
                ASSERT_EQ(world.selectedIDs().size(), 2u);
            }
            // Declared after the world, so it is destroyed first and takes the pane, its child,
            // with it while the model still exists.
            QWidget window;
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* pane = new PreviewPane(world.model,
                                         PreviewServices{icons, desktop, thumbnailer, world.clock,
                                                         [] { return DateTimeText("en_GB", "Europe/Berlin"); }},
                                         &window);
            layout->addWidget(pane);
            window.resize(560, 460);
            window.show();
            // The scheduler is manual, so this work has to be run before the grab for its result
            // to be in the picture.
            world.clock.runAllBackgroundWork(); // the file's thumbnail

            const QImage picture = window.grab().toImage();
            const QString file = outputFolder + QStringLiteral("/preview-%1-%2.png").arg(QLatin1String(entry.name), QLatin1String(paletteName));
            ASSERT_TRUE(picture.save(file)) << file.toStdString();
            // Something was drawn on the background: the picture is not one colour.
            const QColor corner = picture.pixelColor(0, picture.height() / 2);
            int differing = 0;
            // Every seventh pixel each way gives 80 by 66, or 5280, samples for a picture of 560
            // by 460, so about one percent of them must differ from the corner colour.
            for (int y = 0; y < picture.height(); y += 7) {
                for (int x = 0; x < picture.width(); x += 7) differing += picture.pixelColor(x, y) != corner;
            }
            EXPECT_GT(differing, 50) << entry.name << " " << paletteName;
        }
    }
}

} // namespace
} // namespace ostrel::test
