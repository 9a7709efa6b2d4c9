// Documents to PDF, ostrel's document converter against LibreOffice, in one run:
//   documents_vs_libreoffice [runs] [chapters]
// makes three documents in a temporary folder (HTML and a Word document of <chapters> chapters of 150
// paragraphs each, and a Word document of <chapters> chapters with a JPEG photograph each) and
// converts each to PDF <runs> times by each tool, taking turns: ostrel's converter in a process of
// its own (this program, started again), and `soffice --headless --convert-to pdf` with a profile of
// its own made afresh for each run. It prints the medians of wall-clock time, peak resident memory of
// the process (and, for ostrel, above what the same process takes for a document of one line) and
// the size of the PDF, and each figure of ostrel's divided by LibreOffice's. The load average is
// printed before and after, since the machine may be shared.
//   documents_vs_libreoffice convert <file> <output folder>
// is the process that converts for ostrel.
#include "document/DocumentConverter.h"
#include "document/ZipWriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The program has two modes, chosen in main: one converts a single document and answers through
// its exit code, the other goes to compare, which writes the inputs and starts a separate process
// for every conversion. All those processes go through measure, whose figures are collected per
// tool and reduced by median before printing. The generators draw from fixed seeds, so repeated
// runs of one build measure the same text. Inputs, outputs, profiles and the memory report share
// one work folder, and each conversion empties the output folder first, because both tools write a
// PDF of the same name there.
extern char** environ;

namespace {

using namespace ostrel;
namespace fs = std::filesystem;

const char* const vocabulary[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                                  "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                                  "magna", "aliqua", "enim", "ad", "minim", "veniam", "quis", "nostrud", "exercitation"};

// The words hold no markup characters, so callers paste the result into HTML and XML without
// escaping. A count of 3 gives three words with two spaces between them and none at either end; a
// count of 0 gives an empty string.
std::string words(std::mt19937& random, int count) {
    // Both bounds are inclusive, hence the minus one: 26 words give indexes 0 to 25.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(vocabulary) - 1);
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + vocabulary[pick(random)];
    return text;
}

void save(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Chapters of a heading and 150 justified paragraphs with bold and italic words.
void makeHTML(const fs::path& file, int chapters) {
    // The seed is fixed and local, so the text depends only on the number of chapters, not on what
    // was generated before.
    std::mt19937 random(5);
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Book</title><style>h1 { color: #224 }"
                       " p { text-align: justify }</style></head><body>";
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        html += "<h1>Chapter " + std::to_string(chapter) + "</h1>";
        for (int paragraph = 0; paragraph < 150; ++paragraph) {
            // A paragraph has 40 + 3 + 30 + 4 + 10 = 87 words, so a chapter of 150 has 13,050. The
            // compiler may choose the order in which these calls draw from the generator: which
            // words turn bold can differ between compilers, but the counts cannot.
            html += "<p>" + words(random, 40) + " <b>" + words(random, 3) + "</b> " + words(random, 30) + " <i>" +
                    words(random, 4) + "</i> " + words(random, 10) + ".</p>\n";
        }
    }
    save(file, html + "</body></html>");
}

// Builds one WordprocessingML run, the unit that carries character formatting, so a bold phrase
// inside a sentence needs a run of its own. The text must be valid XML already. The preserve
// attribute keeps spaces at the ends of a run, which are what separates a plain run from the bold
// or italic one beside it.
std::string run(const std::string& text, const std::string& properties = "") {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// A photograph-like JPEG: smooth colour with grain.
std::string photo(std::mt19937& random) {
    QImage image(480, 300, QImage::Format_RGB32);
    std::normal_distribution<double> grain(0, 6);
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 stores one 32-bit value per pixel, which is what lets a scan line be written as an
        // array of QRgb.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each channel draws its own grain, so the noise is coloured. The clamp is needed
            // because qRgb keeps only the low eight bits: near the top edge, where green starts at
            // 0, a grain of -3 would otherwise wrap to 253.
            const auto channel = [&](double value) { return static_cast<int>(std::clamp(value + grain(random), 0.0, 255.0)); };
            // Red swings between 28 and 228 in waves about 251 pixels long, green rises from 0 at
            // the top to about 254 at the bottom, and blue falls from 200 at the left to about 50
            // at the right.
            row[x] = qRgb(channel(128 + 100 * std::sin(x / 40.0)), channel(255.0 * y / image.height()),
                          channel(200 - 150.0 * x / image.width()));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return data.toStdString();
}

// Chapters of a heading and `paragraphs` paragraphs, and a photograph after the heading when
// `photographs`, on A4 with one-inch margins.
void makeWord(const fs::path& file, int chapters, int paragraphs, bool photographs) {
    // The text and the photographs draw from this one generator, so a document with photographs
    // has different words from one without, even for the same chapter.
    std::mt19937 random(11);
    ZipWriter zip;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // Every part of the package needs a content type. The defaults go by extension and cover the
    // relationships and the photographs; the two overrides mark which XML parts are the document
    // and its styles.
    zip.add("[Content_Types].xml",
            declaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.wordprocessingml.document.main+xml\"/>"
                          "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.wordprocessingml.styles+xml\"/></Types>");
    zip.add("_rels/.rels", declaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                         "relationships\"><Relationship Id=\"rId1\" Type=\"" + type +
                               "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // Sizes are in half-points and spacing in twentieths of a point: 22 is 11 pt, 32 is 16 pt and
    // 120 is 6 pt. The heading style breaks the page before itself, so each chapter starts on a
    // new page.
    zip.add("word/styles.xml",
            declaration + "<w:styles " + w + "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"DejaVu Serif\" "
            "w:hAnsi=\"DejaVu Serif\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing "
            "w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" "
            "w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style><w:style w:type=\"paragraph\" "
            "w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:pPr><w:keepNext/>"
            "<w:pageBreakBefore/></w:pPr><w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/><w:b/>"
            "<w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>");
    // Left open here, because the loop below adds one entry for each photograph; the closing tag
    // is appended when the part is written.
    std::string relationships = declaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                              "relationships\"><Relationship Id=\"rIdS\" Type=\"" + type +
                                "styles\" Target=\"styles.xml\"/>";
    std::string body;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + run("Chapter " + std::to_string(chapter)) + "</w:p>";
        if (photographs) {
            // This id joins the relationship to the r:embed reference in the body, so both must
            // use the same string. The relationship's target must likewise match the name under
            // which the photograph is added.
            const std::string id = "rIdP" + std::to_string(chapter);
            relationships += "<Relationship Id=\"" + id + "\" Type=\"" + type + "image\" Target=\"media/p" +
                             std::to_string(chapter) + ".jpeg\"/>";
            zip.add("word/media/p" + std::to_string(chapter) + ".jpeg", photo(random));
            // Extents are in EMU, 914,400 to the inch: 4572000 by 2857500 is 5 by 3.125 inches,
            // the 480 by 300 pixels at 96 per inch. That fits the text width of about 6.27 inches,
            // and the same size has to be repeated in the picture's own properties.
            body += "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"4572000\" cy=\"2857500\"/><wp:docPr id=\"" +
                    std::to_string(chapter) + "\" name=\"p\"/><a:graphic><a:graphicData uri=\"http://schemas."
                    "openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/>"
                    "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/>"
                    "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"4572000\" "
                    "cy=\"2857500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                    "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
        }
        // The word counts match the HTML paragraphs, 87 in five runs. The spaces around the bold
        // and italic words sit inside the plain runs.
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            // (Appended rather than added: GCC 12 sees a false overlap in " " + a string.)
            body += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>" + run(words(random, 40).append(" ")) +
                    run(words(random, 3), "<w:b/>") + run(std::string(" ").append(words(random, 30)).append(" ")) +
                    run(words(random, 4), "<w:i/>") + run(std::string(" ").append(words(random, 10)).append(".")) +
                    "</w:p>";
        }
    }
    // Page measures are in twips, 1440 to the inch, so 11906 by 16838 is A4. The section
    // properties must come last in the body.
    body += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
            "w:left=\"1440\"/></w:sectPr>";
    // The relationships and the document can be written only now, after the loop has finished both
    // strings.
    zip.add("word/_rels/document.xml.rels", relationships + "</Relationships>");
    zip.add("word/document.xml",
            declaration + "<w:document " + w + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:pic=\"http://schemas."
            "openxmlformats.org/drawingml/2006/picture\"><w:body>" + body + "</w:body></w:document>");
    const Bytes bytes = zip.finish();
    // The view points into the bytes above and copies nothing, so they must stay alive until the
    // file is written.
    save(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The figures of one successful conversion; a MiB is 1,048,576 bytes.
struct Measure {
    double seconds = 0;
    double peakMiB = 0;
    double outputMiB = 0;
};

// Runs `arguments` with its output going nowhere; the wall-clock time and the peak resident memory of
// the process (the largest of it and its waited-for children). The process is started by
// /usr/bin/time, which reports its peak: a process started by this one directly would count this
// one's memory from before it ran its program.
Measure measure(const std::vector<std::string>& arguments, const fs::path& output, const fs::path& report) {
    // The peak goes to a file of its own, in KiB, since the output of the timed command is
    // discarded.
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings in the vector above, so it must be complete before this
    // loop and stay unchanged until the process has started.
    std::vector<char*> argv;
    for (const std::string& argument : timed) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The clock is read after this wait, so the time includes starting the tool and shutting it
    // down, not just the conversion.
    waitpid(child, &status, 0);
    Measure result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream peak(report);
    // Stays 0 if the report is absent or does not begin with a number, which the check below
    // treats as a failure.
    double kib = 0;
    peak >> kib;
    result.peakMiB = kib / 1024;
    // A zero exit status is not enough: the PDF must exist too, and this test means something only
    // because the callers empty the folder beforehand. Any failure ends the whole comparison, so
    // no median includes a failed run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(output) || kib <= 0) {
        std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    result.outputMiB = static_cast<double>(fs::file_size(output)) / (1 << 20);
    return result;
}

// Takes a copy, so sorting leaves the caller's values in their order. The list must not be empty,
// which main ensures by refusing fewer than one run. For an even count it returns the upper of the
// middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string loadAverage() {
    // The first two fields are the averages over one and five minutes.
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

int compare(int runs, int chapters) {
    // The process id keeps two comparisons running at once out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("ostrel-documents-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path html = work / "book.html", text = work / "report.docx", album = work / "album.docx",
                   line = work / "line.html";
    makeHTML(html, chapters);
    makeWord(text, chapters, 150, false);
    makeWord(album, chapters, 4, true);
    save(line, "<p>One line.</p>");
    // The link gives the program's real path, however it was started, so it can be run again from
    // any directory.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto ours = [&](const fs::path& input, const fs::path& folder) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The expected name follows the input's stem: book.html must become book.pdf.
        return measure({self, "convert", input.string(), folder.string()}, folder / input.stem().concat(".pdf"),
                       work / "peak");
    };
    const auto libreOffice = [&](const fs::path& input, const fs::path& folder, int turn) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // With a profile of its own, soffice cannot hand the document to an instance already
        // running, which would leave this process with almost nothing to measure.
        const fs::path profile = work / ("profile-" + std::to_string(turn));
        fs::remove_all(profile);
        return measure({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore",
                        "--convert-to", "pdf", "--outdir", folder.string(), input.string()},
                       folder / input.stem().concat(".pdf"), work / "peak");
    };
    std::printf("load average before: %s; %d runs each, taking turns; medians; ratios are ostrel / LibreOffice\n\n",
                loadAverage().c_str(), runs);
    std::vector<double> idle;
    // The one-line document gives the memory that start-up and a minimal conversion take; its
    // median is subtracted from the later peaks.
    for (int i = 0; i < runs; ++i) idle.push_back(ours(line, work / "out").peakMiB);
    const double floor = median(idle);
    std::printf("ostrel converting one line: %.1f MiB peak\n\n", floor);
    std::printf("%-28s %-11s %8s %10s %11s %9s %8s %8s %8s\n", "document", "tool", "wall s", "peak MiB",
                "above idle", "PDF MiB", "wall x", "peak x", "PDF x");
    int turn = 0;
    for (const fs::path& input : {html, text, album}) {
        // Index 0 is ostrel and index 1 LibreOffice, here and in the rows printed below.
        std::vector<double> time[2], peak[2], size[2];
        for (int i = 0; i < runs; ++i) {
            // Alternating the tools within each run lets a change in the machine's load fall on
            // both. The turn counter advances only for LibreOffice, so 3 runs over three documents
            // use profiles 0 to 8.
            for (int tool = 0; tool < 2; ++tool) {
                const Measure m = tool == 0 ? ours(input, work / "out") : libreOffice(input, work / "out", turn++);
                time[tool].push_back(m.seconds);
                peak[tool].push_back(m.peakMiB);
                size[tool].push_back(m.outputMiB);
            }
        }
        const double inputMiB = static_cast<double>(fs::file_size(input)) / (1 << 20);
        char name[64];
        std::snprintf(name, sizeof name, "%s (%.1f MiB)", input.filename().c_str(), inputMiB);
        // Formatted as text so that the column can stay empty in LibreOffice's row, for which no
        // idle peak is measured.
        char above[32];
        std::snprintf(above, sizeof above, "%.1f MiB", median(peak[0]) - floor);
        std::printf("%-28s %-11s %8.2f %10.1f %11s %9.2f\n", name, "ostrel", median(time[0]), median(peak[0]), above,
                    median(size[0]));
        std::printf("%-28s %-11s %8.2f %10.1f %11s %9.2f %8.2f %8.2f %8.2f\n", "", "LibreOffice", median(time[1]),
                    median(peak[1]), "", median(size[1]), median(time[0]) / median(time[1]),
                    median(peak[0]) / median(peak[1]), median(size[0]) / median(size[1]));
        // For example, a peak of 300 MiB over a floor of 100 MiB with an input of 50 MiB prints
        // 4.00. For the Word documents the input is the size of the zipped file.
        std::printf("%-28s ostrel's peak above idle is %.2f times the input\n\n", "",
                    (median(peak[0]) - floor) / inputMiB);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Text documents need the GUI application for their fonts, and the photographs are made with Qt.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform must be set before this line, because the constructor loads the platform
    // plugin. It also removes the arguments Qt recognises from argc and argv, so the counts are
    // tested only afterwards.
    QGuiApplication application(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "convert") {
        auto file = InputFile::detect(argv[2]);
        if (!file) return 1;
        const ConversionSettings settings{.destination = OutputDestination::folder(argv[3])};
        const ConversionOutcome outcome =
            DocumentConverter().run(Conversion::document(DocumentOutput::pdf), {*file}, settings, {}, {});
        // This exit code is how measure learns the result: 0 needs exactly one saved file and no
        // failures.
        return outcome.failures.empty() && outcome.saved.size() == 1 ? 0 : 1;
    }
    // atoi gives 0 for text that is not a number, so such arguments are refused along with zero
    // and negative ones. An incomplete convert command ends here too.
    if (argc > 3 || (argc >= 2 && std::atoi(argv[1]) < 1) || (argc == 3 && std::atoi(argv[2]) < 1)) {
        std::fprintf(stderr, "usage: documents_vs_libreoffice [runs] [chapters]\n");
        return 2;
    }
    return compare(argc >= 2 ? std::atoi(argv[1]) : 3, argc >= 3 ? std::atoi(argv[2]) : 100);
}
