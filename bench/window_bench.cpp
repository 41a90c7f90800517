// The window's own costs, offscreen and in one process: one pass with its redraw, and creating
// the window up to its first exposure against a bare Qt window and a plain form (fonts and
// caches already warm; startup_bench measures a start as the user waits for it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/main_form.h"
#include "bench/plain_form.h"

namespace {

using namespace kestrine;

// Only the executable's path is set here, from a macro that must be defined at compile time; the
// other members keep their defaults.
MainFormContext BenchContext() {
    MainFormContext context;
    context.ExePath = KESTRINE_CLI_EXE;
    return context;
}

void BM_RecalculateWithRedraw(benchmark::State& state) {
    TMainForm form(BenchContext());
    form.show();
    // An error set before the loop keeps the loop from running, so no time is taken for a window
    // that never appeared.
    if (!QTest::qWaitForWindowExposed(&form)) state.SkipWithError("window not exposed");
    for (auto _ : state) {
        form.Recalculate();
        QApplication::processEvents();  // the repaint of the changed controls
    }
}
BENCHMARK(BM_RecalculateWithRedraw)->Unit(benchmark::kMicrosecond);

// The same with the Exchanger panel open, its figures filled in on every pass.
void BM_RecalculateWithThePanelOpen(benchmark::State& state) {
    TMainForm form(BenchContext());
    form.SetPanelOpen(true);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) state.SkipWithError("window not exposed");
    for (auto _ : state) {
        form.Recalculate();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RecalculateWithThePanelOpen)->Unit(benchmark::kMicrosecond);

// The factory is called inside the loop, so construction, showing, the wait for exposure, the
// pending events and the window's destruction all count towards the time.
template <typename Window>
void WindowToFirstExposure(benchmark::State& state,
                           const std::function<std::unique_ptr<Window>()>& make) {
    for (auto _ : state) {
        std::unique_ptr<Window> window = make();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("not exposed");
        QApplication::processEvents();
    }
}

void BM_BareWindowToFirstExposure(benchmark::State& state) {
    WindowToFirstExposure<QWidget>(state, [] {
        auto w = std::make_unique<QWidget>();
        w->resize(447, 529);
        return w;
    });
}
BENCHMARK(BM_BareWindowToFirstExposure)->Unit(benchmark::kMillisecond);

void BM_CalculatorToFirstExposure(benchmark::State& state) {
    WindowToFirstExposure<TMainForm>(state,
                                     [] { return std::make_unique<TMainForm>(BenchContext()); });
}
BENCHMARK(BM_CalculatorToFirstExposure)->Unit(benchmark::kMillisecond);

void BM_PlainFormToFirstExposure(benchmark::State& state) {
    WindowToFirstExposure<PlainForm>(state, [] { return std::make_unique<PlainForm>(); });
}
BENCHMARK(BM_PlainFormToFirstExposure)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the variable when the application object is built, so it has to be set before that.
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need this object to exist first. It also takes the options Qt knows out of argc and
    // argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
