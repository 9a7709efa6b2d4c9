// The preview pane's text view with the longest text the model hands it (100,000 characters): made,
// laid out at the pane's size and drawn once, as when the focus moves to such an entry. A plain
// QPlainTextEdit, made for large texts but without line spacing, is the reference.
#include "panel/preview/TextPreview.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 100,000 characters: lines of prose, lines of code, or one line without breaks.
std::string text(int shape) {
    std::string line;
    switch (shape) {
    case 0: line = "The quick brown fox jumps over the lazy dog, and then it runs far away again.\n"; break;
    case 1: line = "    if (value < limit) { total += value * 2; } // keep going\n"; break;
    default: line = "word "; break;
    }
    std::string result;
    while (result.size() + line.size() <= 100'000) result += line;
    result.resize(100'000, 'x');
    return result;
}

const char* shapeName(int shape) { return shape == 0 ? "prose" : shape == 1 ? "code" : "one line"; }

void TextPreviewShown(benchmark::State& state) {
    const std::string content = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ostrel::preview::TextPreview view(content, state.range(0) == 1);
        view.resize(560, 400);
        benchmark::DoNotOptimize(view.grab());
    }
    state.SetLabel(shapeName(static_cast<int>(state.range(0))));
}
BENCHMARK(TextPreviewShown)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void PlainTextEditShown(benchmark::State& state) {
    const QString content = QString::fromStdString(text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QPlainTextEdit view;
        view.setReadOnly(true);
        view.setPlainText(content);
        view.resize(560, 400);
        benchmark::DoNotOptimize(view.grab());
    }
    state.SetLabel(shapeName(static_cast<int>(state.range(0))));
}
BENCHMARK(PlainTextEditShown)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
