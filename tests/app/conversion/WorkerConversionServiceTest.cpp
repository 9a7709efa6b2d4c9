// The converter process as the tray program runs it: ostrel-convert started by the service, with
// files made at test time, crashes and limits brought about on purpose.
#include "conversion/WorkerConversionService.h"

#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "QtApplicationEnvironment.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

[[maybe_unused]] ::testing::Environment* const environment =
    addQtApplicationEnvironment<QCoreApplication>("app-conversion-tests");

bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class WorkerConversionServiceTest : public ::testing::Test {
protected:
    static WorkerConversionService::Options options(WorkerProcess::Limits limits = WorkerConversionService::machineLimits()) {
        // A loaded test machine draws slowly; the limit itself is tested in WorkerConversionServiceBoundsTest.
        limits.pictureTime = std::chrono::seconds(60);
        return {.program = OSTREL_CONVERT_PROGRAM, .limits = limits};
    }

    void write(const std::string& name, const std::string& content) { std::ofstream(folder / name) << content; }

    InputFile picture(const std::string& name, const PictureRecipe& recipe) {
        writePicture(folder / name, recipe);
        return {folder / name, InputKind::image, recipe.suffix == ".png" ? "public.png" : "public.jpeg"};
    }

    // A picture whose conversion to PNG takes seconds: colour noise, which PNG cannot shrink.
    InputFile slowPicture() {
        return picture("noise.jpg", {.suffix = ".jpg", .width = 5000, .height = 5000, .noise = Noise::colour});
    }

    InputSelection select(WorkerConversionService& service, const std::vector<std::filesystem::path>& paths) {
        std::optional<InputSelection> selection;
        auto task = service.select(paths, [&](InputSelection made) { selection = std::move(made); });
        EXPECT_TRUE(waitUntil([&] { return selection.has_value(); }, 60s));
        return selection.value_or(InputSelection{});
    }

    std::optional<QImage> drawing(WorkerConversionService& service, const InputFile& file, int maxPixels = 80) {
        bool answered = false;
        std::optional<QImage> image;
        auto task = service.picture(file, maxPixels, [&](std::optional<QImage> made) {
            answered = true;
            image = std::move(made);
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }, 60s));
        return image;
    }

    struct Run {
        ConversionTask task;
        std::vector<std::pair<double, int>> progress;
        std::optional<ConversionOutcome> outcome;
    };

    std::unique_ptr<Run> start(WorkerConversionService& service, const Conversion& conversion,
                               std::vector<InputFile> files) {
        auto run = std::make_unique<Run>();
        Run* raw = run.get();
        run->task = service.run(
            conversion, std::move(files), ConversionSettings{},
            [raw](double done, int total) { raw->progress.emplace_back(done, total); },
            [raw](ConversionOutcome outcome) { raw->outcome = std::move(outcome); });
        return run;
    }

    TemporaryDirectory folder;
};

TEST_F(WorkerConversionServiceTest, DetectsSearchesDrawsAndConvertsInAProcessOfItsOwn) {
    WorkerConversionService service(options());
    const InputFile photo = picture("photo.jpg", {.suffix = ".jpg", .width = 64, .height = 48});
    write("notes.xyz", "no picture");
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);

    const InputSelection selection =
        select(service, {photo.url, folder / "notes.xyz", folder / "fifo.png", folder / "./photo.jpg"});
    EXPECT_EQ(selection.files, std::vector<InputFile>{photo});
    EXPECT_EQ(selection.unsupported, (std::vector<std::filesystem::path>{folder / "notes.xyz", folder / "fifo.png"}));
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    EXPECT_NE(*pid, ::getpid());

    std::optional<std::vector<ConversionOffer>> offers;
    auto search = service.offers({photo}, [&](std::vector<ConversionOffer> found) { offers = std::move(found); });
    ASSERT_TRUE(waitUntil([&] { return offers.has_value(); }, 60s));
    EXPECT_TRUE(std::any_of(offers->begin(), offers->end(), [](const ConversionOffer& offer) {
        return offer.conversion == Conversion::convert(ImageFormat::png);
    }));

    const auto image = drawing(service, photo);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(64, 48)) << "never enlarged";

    auto run = start(service, Conversion::convert(ImageFormat::png), {photo});
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    EXPECT_EQ(run->outcome->saved, std::vector<std::filesystem::path>{folder / "photo.png"});
    EXPECT_TRUE(run->outcome->failures.empty());
    EXPECT_EQ(service.workerPid(), pid) << "one process served it all";
}

TEST_F(WorkerConversionServiceTest, AnIdleProcessEndsAndTheNextRequestStartsAnother) {
    WorkerConversionService::Options quick = options();
    quick.idleTime = 50ms;
    WorkerConversionService service(quick);
    select(service, {folder / "a.png"});
    const auto first = service.workerPid();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return !service.workerPid() && processIsGone(*first); }, 10s)) << "ended when idle";
    EXPECT_EQ(select(service, {folder / "b.png"}).files.size(), 1u);
    EXPECT_TRUE(service.workerPid());
}

TEST_F(WorkerConversionServiceTest, DrawingsAreDrawnAsTheConversionDrawsThemAndReachNoOtherFile) {
    WorkerConversionService service(options());
    writePicture(folder / "red.png", {.suffix = ".png", .width = 40, .height = 40, .colour = std::array{255, 0, 0}});
    const std::string red = (folder / "red.png").string();
    write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                      R"(<rect x="0" y="0" width="100" height="100" fill="#0000ff"/></svg>)");
    write("small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><rect width="10" height="20"/></svg>)");
    write("outside.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                         R"(width="40" height="40"><image width="40" height="40" href="file://)" + red +
                             R"("/><image width="40" height="40" xlink:href=")" + red + R"("/></svg>)");
    write("text.svg", "this is not a drawing");
    const auto svg = [&](const std::string& name) { return InputFile{folder / name, InputKind::svg, "public.svg-image"}; };

    const auto wide = drawing(service, svg("wide.svg"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), QSize(80, 40));
    EXPECT_EQ(wide->pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(wide->pixelColor(70, 20).alpha(), 0) << "what the drawing leaves stays transparent";

    const auto small = drawing(service, svg("small.svg"));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(40, 80)) << "a small drawing is drawn up to the size";

    const auto outside = drawing(service, svg("outside.svg"));
    ASSERT_TRUE(outside) << "the drawing itself is drawn";
    for (int y = 0; y < outside->height(); ++y) {
        for (int x = 0; x < outside->width(); ++x) {
            ASSERT_EQ(outside->pixelColor(x, y).alpha(), 0) << "a picture named by its path is not drawn";
        }
    }
    EXPECT_FALSE(drawing(service, svg("text.svg")));
    EXPECT_FALSE(drawing(service, InputFile{folder / "clip.mp4", InputKind::video, "public.mpeg-4"}));
}

TEST_F(WorkerConversionServiceTest, AFileThatCrashesTheProcessFailsAloneAndTheRunGoesOn) {
    WorkerConversionService service(options());
    const InputFile first = picture("first.png", {.suffix = ".png"});
    const InputFile slow = slowPicture();
    const InputFile last = picture("last.png", {.suffix = ".png"});
    auto run = start(service, Conversion::convert(ImageFormat::png), {first, slow, last});
    // The slow picture is under way once the first is done.
    ASSERT_TRUE(waitUntil([&] { return !run->progress.empty() && run->progress.back().first >= 1; }, 60s));
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    // As a library's failed assertion ends it (AddressSanitizer, in the tests' build, takes SIGSEGV for
    // itself and exits instead).
    ASSERT_EQ(::kill(*pid, SIGABRT), 0);

    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    const ConversionOutcome& outcome = *run->outcome;
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "first (1).png", folder / "last (1).png"}));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0], (ConversionFailure{"noise.jpg", "Ostrel couldn't read this image."}));
    EXPECT_NE(outcome.failures[0].detail.find("crashed: ended by signal SIGABRT"), std::string::npos)
        << outcome.failures[0].detail;
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(std::filesystem::exists(folder / "noise.png")) << "nothing half-written";
    EXPECT_TRUE(processIsGone(*pid));
    EXPECT_EQ(run->progress.back(), (std::pair<double, int>{3, 3})) << "the crashed file counts as done";
}

TEST_F(WorkerConversionServiceTest, AFileBeyondTheLimitsFailsAloneAndTheRunGoesOn) {
    const InputFile slow = slowPicture();
    const InputFile small = picture("small.png", {.suffix = ".png"});
    struct Case {
        const char* what;
        WorkerProcess::Limits limits;
        Conversion conversion;
        InputFile file;
        std::string message;
        std::string detail;  // the end of the process, when the process ends
    };
    write("huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12000" height="12000">)"
                      R"(<rect width="12000" height="12000" fill="#808080"/></svg>)");
    const std::vector<Case> cases{
        // Far apart on either side of the budget, whatever the machine's load or the sanitizers' cost:
        // the noise takes over 80 s of processor time to become HEIC, the small picture (in a new
        // process, after the first one went) under a tenth of a second.
        {"processor time", {.memoryBytes = WorkerConversionService::machineLimits().memoryBytes, .cpuSeconds = 2},
         Conversion::convert(ImageFormat::heic), slow, "Ostrel couldn't read this image.",
         "went beyond its processor time"},
        // Past the memory either the process ends, or (where the address space is bounded) the drawing
        // cannot get its pixels: the file fails either way.
        {"memory", {.memoryBytes = std::int64_t{768} << 20, .cpuSeconds = 600}, Conversion::convert(ImageFormat::png),
         InputFile{folder / "huge.svg", InputKind::svg, "public.svg-image"}, "Ostrel couldn't draw this SVG.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkerConversionService service(options(c.limits));
        auto run = start(service, c.conversion, {c.file, small});
        ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
        ASSERT_EQ(run->outcome->failures.size(), 1u);
        EXPECT_EQ(run->outcome->failures[0].message, c.message) << run->outcome->failures[0].detail;
        EXPECT_NE(run->outcome->failures[0].detail.find(c.detail), std::string::npos) << run->outcome->failures[0].detail;
        EXPECT_EQ(run->outcome->saved.size(), 1u) << "the run goes on";
        for (const auto& saved : run->outcome->saved) std::filesystem::remove(saved);
    }
}

TEST_F(WorkerConversionServiceTest, CancellingEndsTheProcessAtOnceAndSavesNothingOfTheFileUnderWay) {
    WorkerConversionService service(options());
    const InputFile first = picture("first.png", {.suffix = ".png"});
    const InputFile slow = slowPicture();
    const auto before = namesIn(folder.path());
    auto run = start(service, Conversion::convert(ImageFormat::png), {first, slow, slow});
    ASSERT_TRUE(waitUntil([&] { return !run->progress.empty() && run->progress.back().first >= 1; }, 60s));
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);

    const auto asked = std::chrono::steady_clock::now();
    run->task.stop();
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    // The picture takes seconds; the run ended without waiting for it.
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 3s);
    RecordProperty("cancelled_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_TRUE(run->outcome->cancelled);
    EXPECT_EQ(run->outcome->saved, std::vector<std::filesystem::path>{folder / "first (1).png"});
    EXPECT_TRUE(run->outcome->failures.empty());
    EXPECT_FALSE(service.workerPid());
    EXPECT_TRUE(processIsGone(*pid));
    auto after = namesIn(folder.path());
    after.erase("first (1).png");
    EXPECT_EQ(after, before) << "no half-written or temporary file";
}

TEST_F(WorkerConversionServiceTest, WithoutItsProgramFilesAreUnsupportedAndRunsFailEveryFile) {
    WorkerConversionService::Options missing = options();
    missing.program = folder / "no-such-program";
    WorkerConversionService service(missing);
    const InputFile photo = picture("photo.png", {.suffix = ".png"});
    const InputSelection selection = select(service, {photo.url});
    EXPECT_TRUE(selection.files.empty());
    EXPECT_EQ(selection.unsupported, std::vector<std::filesystem::path>{photo.url});
    auto run = start(service, Conversion::convert(ImageFormat::jpeg), {photo, photo});
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    EXPECT_EQ(run->outcome->failures.size(), 2u);
    EXPECT_TRUE(run->outcome->saved.empty());
}

TEST_F(WorkerConversionServiceTest, AProcessThatSaysWhatIsNotTheProtocolIsEndedAndNotBelieved) {
    struct Case {
        const char* what;
        std::string script;
    };
    const std::vector<Case> cases{
        // A frame that says it is larger than any message.
        {"an endless frame", R"(printf '\377\377\377\177' >&3; exec sleep 60)"},
        // A ready message of another version.
        {"another version", R"(printf '\015\000\000\000\020\000\000\000\000\000\000\000\000\011\000\000\000' >&3; exec sleep 60)"},
        {"nothing at all", "exec sleep 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto program = folder / "fake-converter";
        std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        WorkerConversionService::Options fake = options();
        fake.program = program;
        fake.idleTime = 100ms;
        WorkerConversionService service(fake);
        std::optional<InputSelection> selection;
        auto task = service.select({folder / "a.png"}, [&](InputSelection made) { selection = std::move(made); });
        const auto pid = service.workerPid();
        ASSERT_TRUE(pid);
        if (std::string(c.what) == "nothing at all") {
            // It never answers: the request waits, and the process is not idle.
            task.drop();
        } else {
            ASSERT_TRUE(waitUntil([&] { return selection.has_value(); }, 10s));
            EXPECT_TRUE(selection->files.empty()) << "nothing it said is taken";
        }
        EXPECT_TRUE(waitUntil([&] { return processIsGone(*pid); }, 10s));
    }
}

} // namespace
} // namespace ostrel::test
