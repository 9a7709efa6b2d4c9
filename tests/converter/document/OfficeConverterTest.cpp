// LibreOffice's part, played by a stand-in program: what it leaves counts only when it says it
// succeeded.
#include "document/OfficeConverter.h"

#include "TempFolder.h"
#include "WordPackages.h"
#include "vocabulary/ConversionError.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

// A stand-in for soffice, saved as `name`, that leaves a Word document where it is asked to, then
// ends as `ending` says ("exit 0", "exit 1", "kill -9 $$").
std::filesystem::path standIn(const test::TempFolder& folder, const std::string& name, const std::string& ending) {
    test::WordParts parts;
    parts.body = test::paragraphXML("left behind");
    test::writeFile(folder / "left-behind.docx", test::wordPackage(parts));
    const std::filesystem::path program = folder / name;
    test::writeFile(program, "#!/bin/sh\n"
                             "while [ $# -gt 0 ]; do\n"
                             "  if [ \"$1\" = --outdir ]; then mkdir -p \"$2\" && cp '" +
                                 (folder / "left-behind.docx").string() + "' \"$2/document.docx\"; fi\n"
                             "  shift\n"
                             "done\n" +
                                 ending + "\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

TEST(OfficeConverterTest, ADocumentLeftBehindCountsOnlyWhenLibreOfficeSucceeded) {
    test::TempFolder folder;
    const std::filesystem::path memo = folder / "memo.rtf";
    test::writeFile(memo, "{\\rtf1\\ansi Hello}");

    const Document read = OfficeConverter(standIn(folder, "succeeds", "exit 0")).read(memo, "rtf", {});
    ASSERT_TRUE(read.text);
    EXPECT_EQ(read.text->toPlainText().toStdString(), "left behind");

    const std::pair<const char*, const char*> failures[] = {
        {"fails", "exit 1"}, {"fails-otherwise", "exit 77"}, {"is-killed", "kill -9 $$"}};
    for (const auto& [name, ending] : failures) {
        EXPECT_THROW(OfficeConverter(standIn(folder, name, ending)).read(memo, "rtf", {}), ConversionError) << name;
    }
}

} // namespace
} // namespace ostrel
