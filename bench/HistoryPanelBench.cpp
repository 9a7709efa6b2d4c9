// The history panel in the program's own build: the time from the open trigger to the panel drawn
// with its list of 2,000 entries, the latency of search as you type over 100,000 entries, and the
// time a copied list of many files takes to show its preview. The real model, store actor, panel
// and preview pane; run it on a display (scripts: under Xvfb):
//   bench/scripts/history_panel
// Each benchmark times every operation on its own and reports the median (p50) and 99th-percentile
// (p99) in milliseconds.

#include "TemporaryDirectory.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "history/HistoryModel.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryPanelController.h"
#include "panel/preview/FilesPreview.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewPane.h"
#include "scheduling/QtScheduler.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "store/ClipStoreActor.h"
#include "xdg/DesktopFileIndex.h"
#include "xdg/DesktopNotifier.h"
#include "xdg/ImageFileThumbnailer.h"
#include "xdg/ThemeIconSource.h"
#include "xdg/XdgDesktopServices.h"

#include <QApplication>
#include <QUrl>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

const char* const words[] = {"report", "draft",  "meeting", "invoice", "budget",  "travel", "project", "release",
                             "kernel", "update", "address", "phone",   "number",  "review", "design",  "summary",
                             "notes",  "agenda", "linux",   "server",  "client",  "payment", "order",  "photo"};

// A history of `count` distinct text entries, one a second up to now; made once per size.
const std::filesystem::path& filledHistory(int count) {
    static std::map<int, std::unique_ptr<test::TemporaryDirectory>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<test::TemporaryDirectory>();
        ClipStore store(folder->path());
        const Date start = now() - Seconds(static_cast<double>(count));
        for (int i = 0; i < count; ++i) {
            const std::string text = "Entry " + std::to_string(i) + ": " + words[i % 24] + " " +
                                     words[(i / 24) % 24] + " " + words[(i / 576) % 24] +
                                     ", the quick brown fox jumps over the lazy dog.";
            const ClipSnapshot snapshot{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes(text)}}}};
            store.insert(snapshot, SourceApp{"org.example.Editor", "Editor"}, start + Seconds(static_cast<double>(i)));
        }
    }
    return folder->path();
}

// A history of two entries: a text, and a copied list of `count` files that exist (newest).
const std::filesystem::path& filesHistory(int count) {
    static std::map<int, std::unique_ptr<test::TemporaryDirectory>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<test::TemporaryDirectory>();
        const auto files = folder->path() / "files";
        std::filesystem::create_directory(files);
        ClipStore store(folder->path());
        const ClipSnapshot text{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes("a text")}}}};
        store.insert(text, std::nullopt, now() - Seconds(10));
        std::vector<ClipPasteboardItem> items;
        for (int i = 0; i < count; ++i) {
            const auto file = files / ("photo " + std::to_string(i) + (i % 3 == 0 ? ".jpg" : i % 3 == 1 ? ".pdf" : ".txt"));
            std::ofstream(file) << i;
            const std::string url = "file://" + QUrl::toPercentEncoding(QString::fromStdString(file.string()), "/").toStdString();
            items.push_back({{ClipRepresentation{std::string(PasteboardType::fileURL), toBytes(url)}}});
        }
        store.insert(ClipSnapshot{std::move(items)}, std::nullopt, now());
    }
    return folder->path();
}

// The resident memory of this process, in MiB.
double residentMiB() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's panel over a history of `count` entries, with the same services as at launch.
struct Panel {
    explicit Panel(int count) : Panel(filledHistory(count)) {}
    explicit Panel(const std::filesystem::path& history)
        : store(std::make_unique<ClipStore>(history)),
          model(store, scheduler),
          preferences(settings, "/tmp"),
          icons(iconSource),
          controller(model, preferences, [] { return false; }, [this](HistoryModel& m, QWidget* parent) -> QWidget* {
              pane = new PreviewPane(m, PreviewServices{icons, desktop, thumbnailer, scheduler}, parent);
              return pane;
          }) {}

    // Runs the event loop until `done` holds; false after 30 s.
    static bool until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    QtScheduler scheduler;
    ClipStoreActor store;
    HistoryModel model;
    MemorySettingsStore settings;
    Preferences preferences;
    DesktopFileIndex desktopFiles;
    ThemeIconSource iconSource{desktopFiles};
    IconCache icons;
    DesktopNotifier notifier;
    XdgDesktopServices desktop{notifier};
    ImageFileThumbnailer thumbnailer;
    PreviewPane* pane = nullptr;
    HistoryPanelController controller;
};

class Samples {
public:
    void add(benchmark::State& state, double seconds) {
        state.SetIterationTime(seconds);
        samples_.push_back(seconds);
    }
    void report(benchmark::State& state) {
        if (samples_.empty()) return;
        std::sort(samples_.begin(), samples_.end());
        const auto at = [&](double q) {
            return samples_[std::min(samples_.size() - 1, static_cast<std::size_t>(q * double(samples_.size())))];
        };
        state.counters["p50_ms"] = at(0.50) * 1e3;
        state.counters["p99_ms"] = at(0.99) * 1e3;
        state.counters["max_ms"] = samples_.back() * 1e3;
    }

private:
    std::vector<double> samples_;
};

// From the trigger (what the hot key and the triple-⌘ gesture call) until the panel shows the list
// of the newest 2,000 entries and has been painted with them.
void BM_OpenPanelListing2000(benchmark::State& state) {
    Panel panel(static_cast<int>(state.range(0)));
    Samples samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        panel.controller.toggle();
        if (!Panel::until([&] { return panel.model.hasLoaded() && panel.model.items().size() == 2000; })) {
            state.SkipWithError("the list did not load");
            break;
        }
        panel.controller.panel().repaint();
        samples.add(state, std::chrono::duration<double>(Clock::now() - start).count());
        panel.controller.toggle();
        QCoreApplication::processEvents();
    }
    samples.report(state);
}
BENCHMARK(BM_OpenPanelListing2000)->Arg(2'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One keystroke in the search field over 100,000 entries: the query grows by a letter, the store
// searches, and the list shows the matches and is painted. The model waits 60 ms after the last
// keystroke before it searches; that pause is left out here (the reload is started at once), so the
// user waits 60 ms plus this figure. The query is typed letter by letter and deleted again, over and over.
void BM_SearchKeystroke(benchmark::State& state) {
    Panel panel(static_cast<int>(state.range(0)));
    panel.controller.open();
    Panel::until([&] { return panel.model.hasLoaded(); });
    const std::string typed = "kernel summary 4242";
    std::vector<std::string> queries;
    for (std::size_t n = 1; n <= typed.size(); ++n) queries.push_back(typed.substr(0, n));
    for (std::size_t n = typed.size() - 1; n >= 1; --n) queries.push_back(typed.substr(0, n));
    std::size_t next = 0;
    Samples samples;
    for (auto _ : state) {
        const std::string query = queries[next++ % queries.size()];
        const auto start = Clock::now();
        panel.model.setQuery(query);
        bool reloaded = false;
        panel.model.reload([&] { reloaded = true; });
        if (!Panel::until([&] { return reloaded; })) {
            state.SkipWithError("the search did not finish");
            break;
        }
        panel.controller.panel().repaint();
        samples.add(state, std::chrono::duration<double>(Clock::now() - start).count());

        // Outside the timing: the reload the pause scheduled runs too, and the store is idle again.
        // Two calls in turn: the second is answered after whatever the first one's answer let follow.
        QElapsedTimer pause;
        pause.start();
        Panel::until([&] { return pause.elapsed() > 80; });
        for (int round = 0; round < 2; ++round) {
            bool idle = false;
            panel.store.stats(nullptr, [&](StoreResult<StoreStats>) { idle = true; });
            Panel::until([&] { return idle; });
        }
    }
    samples.report(state);
}
BENCHMARK(BM_SearchKeystroke)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(74);

// A copied list of files focused in the open panel: from the selection (as an arrow key makes it)
// until the pane shows the list of files and has been painted. This includes the model's 40 ms
// pause before it loads a preview from the store. Then the text entry is focused again, which
// takes the list away (leave_ms). The resident memory grown over all rounds is rss_growth_mb.
// Measured under Xvfb on 8 busy cores: 1,000 files p50 51 ms, leave 50 ms, 6 MiB grown; 10,000 files
// p50 73 ms, leave 53 ms, 11 MiB; with a widget built per file it was 874 ms, 136 ms and 66 MiB for
// 1,000 files.
void BM_FocusFileList(benchmark::State& state) {
    Panel panel(filesHistory(static_cast<int>(state.range(0))));
    panel.controller.open();
    Panel::until([&] { return panel.model.hasLoaded() && panel.model.items().size() == 2; });
    const ClipID files = panel.model.items()[0].id;
    const ClipID text = panel.model.items()[1].id;
    const auto shows = [&](ClipID id) {
        return [&panel, id] {
            const auto* focused = panel.model.selectedItem();
            if (!focused || focused->id != id || !panel.pane || !panel.pane->content()) return false;
            const bool isFiles = qobject_cast<preview::FilesPreview*>(panel.pane->content()) != nullptr;
            return isFiles == (id == panel.model.items()[0].id);
        };
    };
    panel.model.select(text, false);
    Panel::until(shows(text));
    const double before = residentMiB();
    Samples samples;
    std::vector<double> leaving;
    for (auto _ : state) {
        auto start = Clock::now();
        panel.model.select(files, false);
        if (!Panel::until(shows(files))) {
            state.SkipWithError("the files did not show");
            break;
        }
        panel.controller.panel().repaint();
        samples.add(state, std::chrono::duration<double>(Clock::now() - start).count());

        start = Clock::now();
        panel.model.select(text, false);
        Panel::until(shows(text));
        panel.controller.panel().repaint();
        leaving.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    samples.report(state);
    std::sort(leaving.begin(), leaving.end());
    if (!leaving.empty()) state.counters["leave_ms"] = leaving[leaving.size() / 2] * 1e3;
    state.counters["rss_growth_mb"] = residentMiB() - before;
    panel.controller.close();
}
BENCHMARK(BM_FocusFileList)
    ->ArgNames({"files"})
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The store's share of both: the two calls a reload makes (the list, then the statistics), run on
// the store directly, for the whole list and for each query typed above.
void BM_StoreReload(benchmark::State& state) {
    ClipStore store(filledHistory(static_cast<int>(state.range(0))));
    const std::string typed = "kernel summary 4242";
    std::vector<std::string> queries{""};
    if (state.range(1) != 0) {
        queries.clear();
        for (std::size_t n = 1; n <= typed.size(); ++n) queries.push_back(typed.substr(0, n));
    }
    std::size_t next = 0;
    Samples samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(store.items(queries[next++ % queries.size()], ClipFilter::all, HistoryModel::loadLimit));
        benchmark::DoNotOptimize(store.stats());
        samples.add(state, std::chrono::duration<double>(Clock::now() - start).count());
    }
    samples.report(state);
}
BENCHMARK(BM_StoreReload)
    ->ArgNames({"entries", "search"})
    ->Args({2'000, 0})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(38);

} // namespace
} // namespace ostrel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
