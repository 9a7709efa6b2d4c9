// The converter process as the tray program runs it: ostrel-convert started by the service, with
// files made at test time, crashes and limits brought about on purpose.
#include "conversion/WorkerConversionService.h"

#include "ChildProcesses.h"
#include "FolderListing.h"
#include "HostileWorkerProgram.h"
#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "QtApplicationEnvironment.h"
#include "base/ScopedEnv.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "../../converter/FailurePrinting.h"
#include "process/SearchPath.h"
#include "protocol/FrameReader.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Initialised before main runs, ahead of the first test. The converter's answers arrive through
// Qt, which needs its application object by then.
[[maybe_unused]] ::testing::Environment* const environment =
    addQtApplicationEnvironment<QCoreApplication>("app-conversion-tests");

// Gone, or ended and waiting for a parent that is not this program to reap it.
bool processHasEnded(pid_t pid) {
    // A process that ended but was not reaped still has its entry in /proc, so being listed there
    // does not mean it runs. The state letter tells the two apart.
    if (processIsGone(pid)) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The line reads "pid (name) state ...", and the name may itself hold spaces and brackets, so
    // the last bracket is the one to go by: in "42 (a) b) Z 1" the state is two characters after
    // it. An unreadable file gives empty text and the answer false.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// The processes whose command line mentions `text`, but this one.
std::set<pid_t> processesMentioning(const std::string& text) {
    std::set<pid_t> found;
    DIR* processes = ::opendir("/proc");
    // Without a readable /proc the result is empty, which a caller cannot tell from no process
    // being found.
    if (!processes) return found;
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        // Only names that are numbers throughout are processes: "self" gives 0, and a name such as
        // "12ab" leaves `end` short of the terminating zero.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
        std::ifstream cmdline(std::string("/proc/") + entry->d_name + "/cmdline");
        // Arguments are parted by zero bytes here, so the text is found only where it lies within
        // a single argument.
        const std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        if (arguments.find(text) != std::string::npos && !processHasEnded(static_cast<pid_t>(pid))) {
            found.insert(static_cast<pid_t>(pid));
        }
    }
    ::closedir(processes);
    return found;
}

// A file that is missing or cannot be opened reads as empty text, not as an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

bool libreOfficeIsInstalled() {
    // getenv gives null where PATH is not set; empty text takes its place below.
    const char* path = std::getenv("PATH");
    for (const std::string_view folder : searchPathFolders(path ? path : "")) {
        if (isExecutableFile(std::filesystem::path(folder) / "soffice")) return true;
    }
    return false;
}

// Each test makes its own service as a local and shares only these helpers and the folder. The
// helpers that wait do so through waitUntil, since the answers come by callback after the request
// has returned.
class WorkerConversionServiceTest : public ::testing::Test {
protected:
    // Overwrites whatever picture time the caller passed; the other limits are kept, so a case
    // that sets cpuSeconds to 2 still gets 2.
    static WorkerConversionService::Options options(WorkerProcess::Limits limits = WorkerConversionService::machineLimits()) {
        // A loaded test machine draws slowly; the limit itself is tested in WorkerConversionServiceBoundsTest.
        limits.pictureTime = std::chrono::seconds(60);
        return {.program = OSTREL_CONVERT_PROGRAM, .limits = limits};
    }

    void write(const std::string& name, const std::string& content) { std::ofstream(folder / name) << content; }

    // Any suffix other than ".png" is declared a JPEG, so a recipe for a third format would need
    // its own type here.
    InputFile picture(const std::string& name, const PictureRecipe& recipe) {
        writePicture(folder / name, recipe);
        return {folder / name, InputKind::image, recipe.suffix == ".png" ? "public.png" : "public.jpeg"};
    }

    // A picture whose conversion to PNG takes seconds: colour noise, which PNG cannot shrink.
    InputFile slowPicture() {
        // 5000 by 5000 is 25 million pixels. Tests rely on this lasting long enough to kill or
        // cancel the process while the file is under way.
        return picture("noise.jpg", {.suffix = ".jpg", .width = 5000, .height = 5000, .noise = Noise::colour});
    }

    // Turns the callback into a plain return value. When the converter is unavailable, `selection`
    // stays unset: the test fails, the wait runs its full 60 s and an empty selection comes back.
    InputSelection select(WorkerConversionService& service, const std::vector<std::filesystem::path>& paths) {
        std::optional<InputSelection> selection;
        auto task = service.select(
            paths, [&](InputSelection made) { selection = std::move(made); },
            [](const ConverterUnavailable& why) { ADD_FAILURE() << why.message(); });
        EXPECT_TRUE(waitUntil([&] { return selection.has_value(); }, 60s));
        return selection.value_or(InputSelection{});
    }

    std::filesystem::path script(const std::string& name, const std::string& body,
                                 std::filesystem::perms perms = std::filesystem::perms::owner_all) {
        const auto program = folder / name;
        // The stream has to be closed before the program is started, as Linux can refuse to
        // execute a file that is still open for writing. Being a temporary, it closes with this
        // statement.
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(program, perms);
        return program;
    }

    // An empty result means that no picture was made. It also follows a timeout, but then the
    // failed wait has marked the test as failed already.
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

    // Keeps every progress report in order, so a test can wait for the first one, look at the
    // latest or check the last.
    struct Run {
        ConversionTask task;
        std::vector<std::pair<double, int>> progress;
        std::optional<ConversionOutcome> outcome;
    };

    // Returns as soon as the run is asked for; the test waits for `outcome` itself. The callbacks
    // hold the address of the Run, so it must stay alive while they can still come.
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

    // As a member of the fixture it is removed only after the test body's service is gone.
    TemporaryDirectory folder;
};

TEST_F(WorkerConversionServiceTest, DetectsSearchesDrawsAndConvertsInAProcessOfItsOwn) {
    WorkerConversionService service(options());
    const InputFile photo = picture("photo.jpg", {.suffix = ".jpg", .width = 64, .height = 48});
    write("notes.xyz", "no picture");
    // Opening a FIFO to read waits for a writer, and none comes here. A selection that simply
    // opened it would hang until the wait in select fails.
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);

    const InputSelection selection =
        select(service, {photo.url, folder / "notes.xyz", folder / "fifo.png", folder / "./photo.jpg"});
    // "./photo.jpg" is the photo under a second spelling and adds no second entry. The FIFO counts
    // as unsupported in spite of its suffix.
    EXPECT_EQ(selection.files, std::vector<InputFile>{photo});
    EXPECT_EQ(selection.unsupported, (std::vector<std::filesystem::path>{folder / "notes.xyz", folder / "fifo.png"}));
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    EXPECT_NE(*pid, ::getpid());

    // Optional, so that an answer with no offers differs from no answer yet.
    std::optional<std::vector<ConversionOffer>> offers;
    auto search = service.offers(
        {photo}, [&](std::vector<ConversionOffer> found) { offers = std::move(found); },
        [](const ConverterUnavailable& why) { ADD_FAILURE() << why.message(); });
    ASSERT_TRUE(waitUntil([&] { return offers.has_value(); }, 60s));
    EXPECT_TRUE(std::any_of(offers->begin(), offers->end(), [](const ConversionOffer& offer) {
        return offer.conversion == Conversion::convert(ImageFormat::png);
    }));

    const auto image = drawing(service, photo);
    ASSERT_TRUE(image);
    // 64 by 48 already fits within the 80 pixels asked for, so the picture keeps its size.
    EXPECT_EQ(image->size(), QSize(64, 48)) << "never enlarged";

    auto run = start(service, Conversion::convert(ImageFormat::png), {photo});
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    // The name photo.png is free, so no number is added; the tests below that convert a PNG to PNG
    // expect " (1)".
    EXPECT_EQ(run->outcome->saved, std::vector<std::filesystem::path>{folder / "photo.png"});
    EXPECT_TRUE(run->outcome->failures.empty());
    EXPECT_EQ(service.workerPid(), pid) << "one process served it all";
}

TEST_F(WorkerConversionServiceTest, AnIdleProcessEndsAndTheNextRequestStartsAnother) {
    WorkerConversionService::Options quick = options();
    quick.idleTime = 50ms;
    WorkerConversionService service(quick);
    // The result is not looked at: the request is there to get a process started. Neither a.png
    // nor b.png exists.
    select(service, {folder / "a.png"});
    const auto first = service.workerPid();
    ASSERT_TRUE(first);
    // Two separate facts: the service has let go of its pid, and the system no longer knows the
    // process.
    ASSERT_TRUE(waitUntil([&] { return !service.workerPid() && processIsGone(*first); }, 10s)) << "ended when idle";
    EXPECT_EQ(select(service, {folder / "b.png"}).files.size(), 1u);
    EXPECT_TRUE(service.workerPid());
}

TEST_F(WorkerConversionServiceTest, DrawingsAreDrawnAsTheConversionDrawsThemAndReachNoOtherFile) {
    WorkerConversionService service(options());
    // Solid red, so that any part of it showing up in outside.svg below would leave pixels that
    // are not transparent.
    writePicture(folder / "red.png", {.suffix = ".png", .width = 40, .height = 40, .colour = std::array{255, 0, 0}});
    const std::string red = (folder / "red.png").string();
    write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                      R"(<rect x="0" y="0" width="100" height="100" fill="#0000ff"/></svg>)");
    // Gives no width or height, only a viewBox, so the size has to come from its proportions.
    write("small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><rect width="10" height="20"/></svg>)");
    // Names the red picture in two ways, as a file URL in href and as a bare path in xlink:href,
    // each covering the whole drawing. Nothing else is drawn, so every pixel must stay
    // transparent.
    write("outside.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                         R"(width="40" height="40"><image width="40" height="40" href="file://)" + red +
                             R"("/><image width="40" height="40" xlink:href=")" + red + R"("/></svg>)");
    write("text.svg", "this is not a drawing");
    // The kind is stated here, not detected, so text.svg reaches the drawing code although it
    // holds no drawing.
    const auto svg = [&](const std::string& name) { return InputFile{folder / name, InputKind::svg, "public.svg-image"}; };

    const auto wide = drawing(service, svg("wide.svg"));
    ASSERT_TRUE(wide);
    // 200 by 100 fitted into 80 is a factor of 0.4. The pixel at x 10 then stems from x 25, inside
    // the blue half, and the one at x 70 from x 175, in the empty half.
    EXPECT_EQ(wide->size(), QSize(80, 40));
    EXPECT_EQ(wide->pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(wide->pixelColor(70, 20).alpha(), 0) << "what the drawing leaves stays transparent";

    const auto small = drawing(service, svg("small.svg"));
    ASSERT_TRUE(small);
    // 10 by 20 grows by 4 until its longer side reaches 80. A photo is not enlarged like this.
    EXPECT_EQ(small->size(), QSize(40, 80)) << "a small drawing is drawn up to the size";

    const auto outside = drawing(service, svg("outside.svg"));
    ASSERT_TRUE(outside) << "the drawing itself is drawn";
    for (int y = 0; y < outside->height(); ++y) {
        for (int x = 0; x < outside->width(); ++x) {
            ASSERT_EQ(outside->pixelColor(x, y).alpha(), 0) << "a picture named by its path is not drawn";
        }
    }
    EXPECT_FALSE(drawing(service, svg("text.svg")));
    // clip.mp4 is not written at all, and a video has no picture here: the answer is an empty one
    // rather than silence.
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
    // Read before the kill, because the service goes on with another process for the last picture
    // and would then report that one.
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    // As a library's failed assertion ends it (AddressSanitizer, in the tests' build, takes SIGSEGV for
    // itself and exits instead).
    ASSERT_EQ(::kill(*pid, SIGABRT), 0);

    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    const ConversionOutcome& outcome = *run->outcome;
    // Both inputs are PNGs turned into PNGs, so their own names are taken and the results get "
    // (1)". The order is that of the input, with the crashed file left out.
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "first (1).png", folder / "last (1).png"}));
    ASSERT_EQ(outcome.failures.size(), 1u);
    // The expected value carries no detail, yet the real one does, as the next check shows:
    // comparing failures looks at name and message only.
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
    // One limit for each case, paired with a file that goes beyond it and the failure that must
    // result. The small picture runs after that file in both.
    struct Case {
        const char* what;
        WorkerProcess::Limits limits;
        Conversion conversion;
        InputFile file;
        std::string message;
        std::string detail;  // the end of the process, when the process ends
    };
    // 144 million pixels. At four bytes each that is 576 million bytes, out of the 805 million
    // that 768 << 20 allows, before anything else the process needs.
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
        // A service for each case, since the limits are handed over when it is made.
        WorkerConversionService service(options(c.limits));
        auto run = start(service, c.conversion, {c.file, small});
        ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
        ASSERT_EQ(run->outcome->failures.size(), 1u);
        EXPECT_EQ(run->outcome->failures[0].message, c.message) << run->outcome->failures[0].detail;
        EXPECT_NE(run->outcome->failures[0].detail.find(c.detail), std::string::npos) << run->outcome->failures[0].detail;
        EXPECT_EQ(run->outcome->saved.size(), 1u) << "the run goes on";
        // Clears the result so that the next case starts from the same folder.
        for (const auto& saved : run->outcome->saved) std::filesystem::remove(saved);
    }
}

TEST_F(WorkerConversionServiceTest, CancellingEndsTheProcessAtOnceAndSavesNothingOfTheFileUnderWay) {
    WorkerConversionService service(options());
    const InputFile first = picture("first.png", {.suffix = ".png"});
    const InputFile slow = slowPicture();
    // Lists hidden names too, so that a temporary file left behind shows up in the comparison at
    // the end.
    const auto before = listFolder(folder.path());
    // The slow picture is given twice, so the run still has a whole file ahead of it when it is
    // stopped.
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
    // Stopping does not take back what is finished: the first picture stays and is reported, and
    // the files not converted are no failures.
    EXPECT_EQ(run->outcome->saved, std::vector<std::filesystem::path>{folder / "first (1).png"});
    EXPECT_TRUE(run->outcome->failures.empty());
    EXPECT_FALSE(service.workerPid());
    EXPECT_TRUE(processIsGone(*pid));
    // The one finished result is taken out, so what remains must equal the listing from before the
    // run.
    auto after = listFolder(folder.path());
    after.erase("first (1).png");
    EXPECT_EQ(after, before) << "no half-written or temporary file";
}

TEST_F(WorkerConversionServiceTest, AConverterThatCannotStartSaysWhyAndNothingItSaidIsTaken) {
    // Puts the bytes in a file and returns its path as text, ready to be pasted into the shell
    // scripts below. A shell's echo could not be relied on for arbitrary bytes.
    const auto writeBytes = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (folder / name).string();
    };
    // A well-formed ready message whose version is one above this build's, so it stays a mismatch
    // whatever the current number is.
    const std::string otherVersion =
        writeBytes("other-version", FrameReader::frame(encodeReply(WorkerReply{0, WorkerReply::Ready{workerProtocolVersion + 1}})));
    // A frame that says it is larger than any message.
    const std::string endless = writeBytes("endless", Bytes{0xff, 0xff, 0xff, 0x7f});
    using std::filesystem::perms;
    struct Case {
        const char* what;
        std::string program;
        std::optional<std::string> script;  // absent: no such program
        perms permissions;
        std::chrono::milliseconds startTime;
        std::string message;
    };
    const std::string prefix = "Ostrel couldn't start its converter: ";
    // The scripts answer on descriptor 3, where the service listens. Those that answer then sleep
    // for a minute, so their end within 10 s has to come from the service. Only the silent one
    // gets a short start time; elsewhere 30 s keeps a slow machine from turning the expected
    // message into a timeout.
    const std::vector<Case> cases{
        {"missing", "ostrel-convert", std::nullopt, perms::none, 30s, prefix + "ostrel-convert is missing."},
        {"not executable", "not-a-program", "exit 0", perms::owner_read | perms::owner_write, 30s,
         prefix + "permission denied."},
        {"ends at once", "ends", "exit 1", perms::owner_all, 30s, prefix + "it ended as it started."},
        {"never says it is ready", "silent", "exec sleep 60", perms::owner_all, 300ms,
         prefix + "it didn't answer in time."},
        {"another version", "other", "cat '" + otherVersion + "' >&3; exec sleep 60", perms::owner_all, 30s,
         prefix + "it belongs to another version of Ostrel."},
        {"an endless frame", "garbage", "cat '" + endless + "' >&3; exec sleep 60", perms::owner_all, 30s,
         prefix + "it answered in a way Ostrel doesn't understand."},
    };
    // Neither picture is written, as no converter here gets as far as reading one.
    const InputFile photo{folder / "photo.png", InputKind::image, "public.png"};
    const InputFile other{folder / "other.png", InputKind::image, "public.png"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkerConversionService::Options broken = options();
        // Without a script the path names a file that was not made; with one, the permissions
        // decide whether it can be started.
        broken.program = c.script ? script(c.program, *c.script, c.permissions) : folder / c.program;
        broken.limits.startTime = c.startTime;
        WorkerConversionService service(broken);

        bool selected = false;
        std::optional<std::string> selectionMessage;
        auto selecting = service.select(
            {photo.url}, [&](InputSelection) { selected = true; },
            [&](const ConverterUnavailable& why) { selectionMessage = why.message(); });
        // Read before waiting, because the service may have let go of it by the time the failure
        // is reported. Where nothing could be started there may be no pid, hence the check further
        // down.
        const auto pid = service.workerPid();
        ASSERT_TRUE(waitUntil([&] { return selected || selectionMessage.has_value(); }, 60s));
        EXPECT_FALSE(selected) << "nothing it said is taken";
        EXPECT_EQ(selectionMessage, c.message);
        if (pid && *pid > 0) {
            EXPECT_TRUE(waitUntil([&] { return processIsGone(*pid); }, 10s)) << "it was ended";
        }

        bool searched = false;
        std::optional<std::string> searchMessage;
        // The same service is asked again after its failure: a later request must get the reason
        // too, not wait for a process that will not come.
        auto search = service.offers(
            {photo}, [&](std::vector<ConversionOffer>) { searched = true; },
            [&](const ConverterUnavailable& why) { searchMessage = why.message(); });
        ASSERT_TRUE(waitUntil([&] { return searched || searchMessage.has_value(); }, 60s));
        EXPECT_FALSE(searched);
        EXPECT_EQ(searchMessage, c.message);

        auto run = start(service, Conversion::convert(ImageFormat::jpeg), {photo, other});
        ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
        // A run has no callback for an unavailable converter, so the reason appears as the failure
        // of each file, in the order given.
        EXPECT_EQ(run->outcome->failures,
                  (std::vector<ConversionFailure>{{"photo.png", c.message}, {"other.png", c.message}}));
        EXPECT_TRUE(run->outcome->saved.empty());
    }
}

TEST_F(WorkerConversionServiceTest, WhatTheProcessStartedEndsWithItHoweverItEnds) {
    // The three ways a converter can go: by a signal the service did not send, by its own exit,
    // and by the service being destroyed.
    enum class Ending { killedFromOutside, byItself, byTheTray };
    const std::pair<const char*, Ending> cases[] = {
        {"killed from outside", Ending::killedFromOutside}, {"ended by itself", Ending::byItself},
        {"ended by the tray", Ending::byTheTray}};
    for (const auto& [what, ending] : cases) {
        SCOPED_TRACE(what);
        // Named after the ending, left-0 to left-2, so that the wait for the file cannot be met by
        // the one from the previous case.
        const auto pidFile = folder / ("left-" + std::to_string(static_cast<int>(ending)));
        WorkerConversionService::Options leaving = options();
        leaving.program = hostileWorker(folder.path(), {"leaves-a-process", pidFile.string()});
        // On the heap, so that one of the cases can destroy it halfway through and still look at
        // what is left.
        auto service = std::make_unique<WorkerConversionService>(leaving);
        // Never answered: the process stays until it is ended.
        auto search = service->offers({}, [](std::vector<ConversionOffer>) {}, [](const ConverterUnavailable&) {});
        const auto pid = service->workerPid();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(pidFile); }, 30s));
        const auto left = static_cast<pid_t>(std::stol(readText(pidFile)));
        // Shows that the process was running first; otherwise the check at the end would pass for
        // one that had ended on its own.
        ASSERT_FALSE(processHasEnded(left));

        // Declared outside the switch, so that the request is still held while the waits below go
        // on.
        std::optional<ConversionTask> selecting;
        switch (ending) {
        // SIGKILL cannot be caught, so the converter has no chance to end its child itself.
        case Ending::killedFromOutside: ASSERT_EQ(::kill(*pid, SIGKILL), 0); break;
        case Ending::byItself:
            // No signal is sent here. The service makes a request, and the wait below expects the
            // process to end on its own after it.
            selecting = service->select({folder / "a.png"}, [](InputSelection) {}, [](const ConverterUnavailable&) {});
            break;
        case Ending::byTheTray: service.reset(); break;
        }
        // After the reset there is no service left to ask; only the process left behind is checked
        // then.
        if (service) {
            ASSERT_TRUE(waitUntil([&] { return !service->workerPid(); }, 30s));
        }
        // That process was started by the converter, so this program cannot reap it. One that has
        // ended but still waits to be reaped has to count as ended.
        EXPECT_TRUE(waitUntil([&] { return processHasEnded(left); }, 30s)) << "what it left running ends with it";
        ::kill(left, SIGKILL);
    }
}

TEST_F(WorkerConversionServiceTest, CancellingEndsARunWhoseConverterIgnoresIt) {
    WorkerConversionService::Options deaf = options();
    deaf.program = hostileWorker(folder.path(), {"ignores-cancel"});
    WorkerConversionService service(deaf);
    auto run = start(service, Conversion::convert(ImageFormat::png), {InputFile{folder / "a.png", InputKind::image, "public.png"}});
    // Any progress will do: it shows that the converter has taken up the run, so that the stop
    // meets a run it is able to ignore.
    ASSERT_TRUE(waitUntil([&] { return !run->progress.empty(); }, 30s)) << "the run is under way";
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);

    run->task.stop();
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 30s)) << "a run that does not stop is ended";
    EXPECT_TRUE(run->outcome->cancelled);
    EXPECT_TRUE(run->outcome->saved.empty());
    // Ending the process by force must look like a normal cancellation, without a failure for the
    // picture under way.
    EXPECT_TRUE(run->outcome->failures.empty());
    EXPECT_TRUE(waitUntil([&] { return processIsGone(*pid); }, 10s));
}

TEST_F(WorkerConversionServiceTest, AProcessEndedPartwayThroughACombinationLeavesOutThePictureItWasReading) {
    // The hostile process is given this path, and the check at the end reads from it one line of
    // picture names for each run.
    const auto runs = folder / "runs";
    WorkerConversionService::Options dying = options();
    dying.program = hostileWorker(folder.path(), {"dies-partway", runs.string()});
    WorkerConversionService service(dying);
    std::vector<InputFile> pictures;
    // The order matters: a.png is the one done, b.png the one being read and c.png the one not
    // reached when the process ends.
    for (const char* name : {"a.png", "b.png", "c.png"}) pictures.push_back({folder / name, InputKind::image, "public.png"});
    // It ends with the first done and the second half read.
    auto run = start(service, Conversion::combinePDF(), pictures);
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    EXPECT_EQ(run->outcome->failures, (std::vector<ConversionFailure>{{"b.png", "Ostrel couldn't read this image."}}));
    EXPECT_TRUE(run->outcome->saved.empty());
    // Only b.png is to blame, so the second run has a.png again, though it was done before: the
    // combination starts over instead of going on from c.png. Nothing is saved, so this file is
    // the evidence of that second run.
    EXPECT_EQ(readText(runs), "a.png b.png c.png \na.png c.png \n") << "the others are combined again";
}

TEST_F(WorkerConversionServiceTest, LibreOfficeEndsWithAKilledConverterAndItsFolderGoesAtTheNextStart) {
    if (!libreOfficeIsInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
    // The temporary folder that the converter, and LibreOffice under it, see.
    TemporaryDirectory temporary;
    // Set before the service exists, so that a converter started later inherits it. It is declared
    // after the folder and therefore put back before the folder is removed.
    const ScopedEnv temporaryFolder("TMPDIR", temporary.path().c_str());
    // A document that keeps LibreOffice busy for seconds.
    {
        // The block closes the stream, so the document is complete before the run starts.
        std::ofstream memo(folder / "memo.rtf");
        memo << "{\\rtf1\\ansi ";
        for (int i = 0; i < 200'000; ++i) memo << "A paragraph of the memo, number " << i << ". \\par\n";
        memo << "}";
    }
    WorkerConversionService service(options());
    auto run = start(service, Conversion::document(DocumentOutput::plainText),
                     {InputFile{folder / "memo.rtf", InputKind::document, "public.rtf"}});
    // Contains the path of this test's own temporary folder, so a LibreOffice that someone else
    // runs on the machine is neither counted nor killed.
    const std::string work = (temporary.path() / "ostrel-office-").string();
    ASSERT_TRUE(waitUntil([&] { return processesMentioning(work).size() >= 2; }, 120s))
        << "LibreOffice (its launcher and soffice.bin) is at work";
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    // Looks at the names directly in the temporary folder, so what lies inside a work folder is
    // not seen.
    const auto namedLike = [&](std::string_view start) {
        std::set<std::string> found;
        for (const std::string& name : listFolder(temporary.path())) {
            if (name.starts_with(start)) found.insert(name);
        }
        return found;
    };
    // The name is remembered, not just the number, so that the check after the kill proves it is
    // the same folder.
    const auto workFolders = namedLike("ostrel-office-");
    ASSERT_EQ(workFolders.size(), 1u);

    // Killed outright, the converter cannot remove its work folder, which is what the rest of the
    // test needs.
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    EXPECT_EQ(run->outcome->failures, (std::vector<ConversionFailure>{{"memo.rtf", "Ostrel couldn't read this document."}}));
    EXPECT_TRUE(waitUntil([&] { return processesMentioning(work).empty(); }, 30s)) << "LibreOffice ends with the converter";
    EXPECT_EQ(namedLike("ostrel-office-"), workFolders) << "left for the next converter";
    EXPECT_TRUE(namedLike("lu").empty()) << "LibreOffice's own temporary files are in its work folder";

    // Starts a new converter and waits for its answer. The old folder must be gone by then,
    // without any document being converted.
    select(service, {folder / "a.png"});
    EXPECT_TRUE(namedLike("ostrel-office-").empty()) << "the next converter removed what the killed one left";
    // Finds something only if the check for ended processes has failed above; it keeps a failed
    // test from leaving LibreOffice running.
    for (const pid_t p : processesMentioning(work)) ::kill(p, SIGKILL);
}

} // namespace
} // namespace ostrel::test
