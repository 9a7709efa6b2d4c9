// The file types the desktop file offers Ostrel for in Open With, against the converter's own
// detection, with the types as the desktop's shared MIME database names them.
#include "vocabulary/InputFile.h"
#include "input/UniformTypeTable.h"

#include "TemporaryDirectory.h"

#include <QMimeDatabase>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace ostrel {
namespace {

std::set<std::string> listedTypes() {
    std::set<std::string> types;
    std::ifstream list(std::string(OSTREL_APP_DATA_DIR) + "/convertible-mime-types.txt");
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') types.insert(line);
    }
    return types;
}

class ConvertibleMimeTypesTest : public ::testing::Test {
protected:
    // Whether the converter takes a file with this extension.
    bool converts(const std::string& extension) {
        const auto file = folder.path() / ("file." + extension);
        std::ofstream{file};
        return InputFile::detect(file).has_value();
    }

    test::TemporaryDirectory folder;
    QMimeDatabase mime;
    const std::set<std::string> listed = listedTypes();
};

TEST_F(ConvertibleMimeTypesTest, EveryListedTypeIsOneTheConverterTakes) {
    ASSERT_GT(listed.size(), 10u);
    for (const std::string& name : listed) {
        const QMimeType type = mime.mimeTypeForName(QString::fromStdString(name));
        EXPECT_TRUE(type.isValid()) << name << " is not a type of the shared MIME database";
        bool taken = false;
        for (const QString& suffix : type.suffixes()) taken = taken || converts(suffix.toStdString());
        EXPECT_TRUE(taken) << name << ": the converter takes none of its files";
    }
}

TEST_F(ConvertibleMimeTypesTest, EveryFileTheConverterTakesHasItsTypeListed) {
    for (const UniformType& type : UniformTypeTable::standard().types()) {
        for (const std::string_view extension : type.extensions) {
            if (!converts(std::string(extension))) continue;
            // A name may stand for several types (".ts": a transport stream, or a translation
            // source); the desktop tells them apart by content, so one of them listed will do.
            const QList<QMimeType> named = mime.mimeTypesForFileName(
                QStringLiteral("file.") + QString::fromUtf8(extension.data(), qsizetype(extension.size())));
            if (named.isEmpty()) continue; // the desktop has no name for it: Open With cannot offer it
            // The desktop offers an application for a file whose type, or a type it inherits, is listed.
            bool offered = false;
            QStringList names;
            for (const QMimeType& candidate : named) {
                names.push_back(candidate.name());
                offered = offered || listed.count(candidate.name().toStdString()) > 0;
                for (const QString& parent : candidate.allAncestors()) offered = offered || listed.count(parent.toStdString()) > 0;
                for (const QString& alias : candidate.aliases()) offered = offered || listed.count(alias.toStdString()) > 0;
            }
            EXPECT_TRUE(offered) << "." << extension << " (" << names.join(u", ").toStdString()
                                 << ") is converted but not listed";
        }
    }
}

} // namespace
} // namespace ostrel
