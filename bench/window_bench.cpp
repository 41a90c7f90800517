// The window's own costs, offscreen: one pass with its redraw, and creating the window up to
// its first exposure against a bare Qt window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/main_form.h"

namespace {

using namespace kestrine;

MainFormContext BenchContext() {
    MainFormContext context;
    context.ExePath = KESTRINE_CLI_EXE;
    return context;
}

void BM_RecalculateWithRedraw(benchmark::State& state) {
    TMainForm form(BenchContext());
    form.show();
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

// As the program starts it: the program's icon found and decoded once for every window.
void BM_CalculatorAsTheProgramStartsIt(benchmark::State& state) {
    WindowToFirstExposure<TMainForm>(state, [] {
        QApplication::setWindowIcon(KestrineIcon());
        return std::make_unique<TMainForm>(BenchContext());
    });
    QApplication::setWindowIcon(QIcon());
}
BENCHMARK(BM_CalculatorAsTheProgramStartsIt)->Unit(benchmark::kMillisecond);

// A plain Qt form with the calculator's controls at their places, to measure the calculator's
// own start-up cost against.
class PlainForm : public QWidget {
  public:
    PlainForm() {
        resize(447, 529);
        bar_.setGeometry(0, 0, 447, 30);
        for (int i = 0; i < 4; ++i) {
            auto* button = new QToolButton(&bar_);
            button->setFixedSize(31, 30);
            bar_.addWidget(button);
        }
        for (int i = 0; i < 5; ++i) {
            (new QCheckBox("Hot 1", this))->setGeometry(25, 50 + 40 * i, 49, 17);
            (new QLineEdit("35.0", this))->setGeometry(80, 48 + 40 * i, 73, 21);
            (new QLabel("dta = 24.0", this))->move(208, 142 + 19 * i);
        }
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton("Counter-flow", this);
            radio->setGeometry(181, 51 + 25 * i, 240, 17);
            group_.addButton(radio);
        }
        QPixmap picture(377, 241);
        picture.fill(Qt::white);
        auto* diagram = new QLabel(this);
        diagram->setPixmap(picture);
        diagram->setGeometry(56, 248, 377, 241);
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setGeometry(16, 248, 33, 243);
        (new QLabel("Solved...", this))->setGeometry(56, 497, 70, 23);
    }

  private:
    QToolBar bar_{this};
    QButtonGroup group_;
};

void BM_PlainFormToFirstExposure(benchmark::State& state) {
    WindowToFirstExposure<PlainForm>(state, [] { return std::make_unique<PlainForm>(); });
}
BENCHMARK(BM_PlainFormToFirstExposure)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
