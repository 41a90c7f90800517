/*
 * Times the drawing of the whole diagram, of one smoothed line and of the difference labels, all
 * without a window. DrawDiagram reaches its pixels through MemoryCanvas, which passes them to a
 * PixelBuffer, while the line benchmark writes to such a buffer directly. Both targets are made
 * before the timed loop, so later iterations draw over the earlier picture.
 */
#include <benchmark/benchmark.h>

#include <string_view>

#include "draw/diagram.h"

namespace kestrine {
namespace {

// The diagram's picture in memory; texts cost nothing here, as the platform draws them.
class MemoryCanvas : public DiagramCanvas {
  public:
    MemoryCanvas(int width, int height) : buffer_(width, height) {}
    int Width() const override { return buffer_.Width(); }
    int Height() const override { return buffer_.Height(); }
    TColor ReadPixel(int x, int y) const override { return buffer_.ReadPixel(x, y); }
    void WritePixel(int x, int y, TColor color) override { buffer_.WritePixel(x, y, color); }
    // Right and bottom are exclusive: left 2 and right 5 fill columns 2, 3 and 4, and an empty or
    // inverted rectangle fills nothing.
    void FillRect(int left, int top, int right, int bottom, TColor color) override {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                buffer_.WritePixel(x, y, color);
        }
    }
    void WriteText(int, int, std::string_view text, TColor) override {
        benchmark::DoNotOptimize(text.data());
    }

  private:
    PixelBuffer buffer_;
};

void BM_DrawDiagram(benchmark::State& st) {
    MemoryCanvas canvas(377, 241);
    const DiagramInput in{35.0, 12.0, 5.0, 11.0, "35.0", "12.0", "5.0", "11.0", false};
    for (auto _ : st) {
        DrawDiagram(canvas, in);
        benchmark::DoNotOptimize(canvas.ReadPixel(51, 45));
    }
}
BENCHMARK(BM_DrawDiagram);

void BM_SmoothLineHotProfile(benchmark::State& st) {
    PixelBuffer buffer(377, 241);
    for (auto _ : st) {
        SmoothLine(buffer, 50, 45, 327, 161, clRed);
        // The pixel read lies one column right of the line's start.
        benchmark::DoNotOptimize(buffer.ReadPixel(51, 45));
    }
}
BENCHMARK(BM_SmoothLineHotProfile);

void BM_DifferenceLabels(benchmark::State& st) {
    for (auto _ : st) {
        benchmark::DoNotOptimize(DifferenceLabels({24.0, 7.0, 23.0, 6.0, 30.0}, 0x6D6D6D));
    }
}
BENCHMARK(BM_DifferenceLabels);

}  // namespace
}  // namespace kestrine
