/*
 * Checks where icons and thumbnails come from: ThemeIconSource finds application icons through a
 * DesktopFileIndex and has icons for paths and MIME types, while ImageFileThumbnailer scales down
 * image files and refuses the rest. Each test works in its own temporary folder, and desktop files
 * are written there before the index is built over it.
 */
#include "xdg/DesktopFileIndex.h"
#include "xdg/ImageFileThumbnailer.h"
#include "TemporaryDirectory.h"
#include "PictureRecipe.h"
#include "UnusualPictures.h"
#include "xdg/ThemeIconSource.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    // The folders are made first because ofstream does not create them. The temporary stream
    // closes at the end of its statement, so the file is complete when write returns.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

QString saveImage(const fs::path& path, int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    const QString file = QString::fromStdString(path.string());
    // A failed save marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
}

TEST(ThemeIconSourceTest, AnInstalledApplicationHasItsDesktopFilesIconOrAGenericOne) {
    test::TemporaryDirectory root;
    const QString iconFile = saveImage(root.path() / "editor.png", 16, 16, Qt::magenta);
    write(root.path() / "applications/org.example.Editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + iconFile.toStdString() + "\n");
    write(root.path() / "applications/org.example.Plain.desktop",
          "[Desktop Entry]\nType=Application\nName=Plain\nIcon=no-such-icon-in-any-theme\n");
    const DesktopFileIndex index({root.path() / "applications"}, "C");
    ThemeIconSource source(index);

    const auto editor = source.applicationIcon("org.example.Editor");
    ASSERT_TRUE(editor.has_value());
    EXPECT_EQ(editor->pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::magenta));

    // This application is installed but its icon name matches no theme, so a generic icon is
    // expected; an id with no desktop file gives nullopt instead.
    const auto plain = source.applicationIcon("org.example.Plain");
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->isNull());

    EXPECT_FALSE(source.applicationIcon("org.example.NotInstalled").has_value());
}

TEST(ThemeIconSourceTest, EveryPathHasAFileIconWhetherOrNotSomethingIsThere) {
    test::TemporaryDirectory root;
    write(root.path() / "notes.txt", "text");
    // The applications folder was not created, so file icons must not depend on an installed
    // application.
    const DesktopFileIndex index({root.path() / "applications"}, "C");
    ThemeIconSource source(index);
    for (const auto& path : {root.path() / "notes.txt", root.path() / "missing.pdf", root.path()}) {
        EXPECT_FALSE(source.fileIcon(QString::fromStdString(path.string())).isNull()) << path;
    }
}

TEST(ThemeIconSourceTest, ATypesIconIsTheIconOfItsFilesAndEveryTypeHasOne) {
    test::TemporaryDirectory root;
    const DesktopFileIndex index({root.path() / "applications"}, "C");
    ThemeIconSource source(index);
    // QIcon has no equality operator, so icons are compared by the pixels they render at one size.
    const auto pixels = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    // The two missing files have to be recognised by their name endings, as there is nothing to
    // read; the folder exists.
    const std::pair<const char*, std::filesystem::path> kinds[] = {
        {"inode/directory", root.path()},
        {"application/pdf", root.path() / "missing.pdf"},
        {"text/plain", root.path() / "missing.txt"},
    };
    for (const auto& [type, path] : kinds) {
        const QIcon icon = source.typeIcon(QString::fromLatin1(type));
        ASSERT_FALSE(icon.isNull()) << type;
        EXPECT_EQ(pixels(icon), pixels(source.fileIcon(QString::fromStdString(path.string())))) << type;
    }
    EXPECT_FALSE(source.typeIcon(QStringLiteral("application/x-no-such-type")).isNull());
    EXPECT_FALSE(source.typeIcon(QString()).isNull());
}

TEST(ImageFileThumbnailerTest, ImagesGetAThumbnailOtherFilesNone) {
    test::TemporaryDirectory root;
    const QString photo = saveImage(root.path() / "photo.png", 800, 400, Qt::blue);
    write(root.path() / "notes.txt", "just text");
    write(root.path() / "fake.png", "not really a png");

    ImageFileThumbnailer thumbnailer;
    const auto thumbnail = thumbnailer.thumbnail(photo, 440);
    ASSERT_TRUE(thumbnail.has_value());
    // The longer side is brought to 440 and the shape kept: 440 / 800 = 0.55, and 400 * 0.55 =
    // 220.
    EXPECT_EQ(thumbnail->size(), QSize(440, 220));
    EXPECT_EQ(thumbnail->pixelColor(100, 100), QColor(Qt::blue));

    for (const char* name : {"notes.txt", "fake.png", "missing.png"}) {
        EXPECT_FALSE(thumbnailer.thumbnail(QString::fromStdString((root.path() / name).string()), 440).has_value()) << name;
    }
    EXPECT_FALSE(thumbnailer.thumbnail(QString::fromStdString(root.path().string()), 440).has_value()) << "a folder";
    // The same photo passed under the default limit above, so 1000 alone causes the refusal.
    EXPECT_FALSE(ImageFileThumbnailer(1000).thumbnail(photo, 440).has_value()) << "larger than the limit";

    // Files that claim more pixels than a thumbnail may decode: their headers are read, nothing more.
    const auto writeBytes = [&](const char* name, const Bytes& bytes) {
        std::ofstream(root.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return QString::fromStdString((root.path() / name).string());
    };
    // 65535 is the largest side a GIF's 16-bit size fields can hold. Fully decoded at 4 bytes a
    // pixel, the picture would need about 17 GB, and the 60000 by 60000 PNG about 14 GB.
    EXPECT_FALSE(thumbnailer.thumbnail(writeBytes("bomb.gif", test::gifDeclaring(65535, 65535)), 440));
    EXPECT_FALSE(thumbnailer.thumbnail(writeBytes("bomb.png", test::claimingSize(test::makePNG(64, 64), 60000, 60000)), 440));
}

} // namespace
} // namespace ostrel
