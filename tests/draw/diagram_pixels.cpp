// The diagram as the core's raster code draws it natively, for the page's tests to compare a
// canvas with: diagram_pixels H1 H2 C1 C2 PARALLEL(0|1) SCALE writes a binary PPM (P6) to
// standard output. The texts are the surface's to draw, so they are left out here.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "draw/diagram.h"

namespace {

class NoTextCanvas : public kestrine::DiagramCanvas {
  public:
    NoTextCanvas(int width, int height) : pixels_(width, height) {}
    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    kestrine::TColor ReadPixel(int x, int y) const override { return pixels_.ReadPixel(x, y); }
    void WritePixel(int x, int y, kestrine::TColor color) override {
        pixels_.WritePixel(x, y, color);
    }
    void FillRect(int left, int top, int right, int bottom, kestrine::TColor color) override {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                pixels_.WritePixel(x, y, color);
        }
    }
    void WriteText(int, int, std::string_view, kestrine::TColor) override {}

  private:
    kestrine::PixelBuffer pixels_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: diagram_pixels H1 H2 C1 C2 PARALLEL SCALE\n", stderr);
        return 64;
    }
    kestrine::DiagramInput in;
    in.H1 = std::strtod(argv[1], nullptr);
    in.H2 = std::strtod(argv[2], nullptr);
    in.C1 = std::strtod(argv[3], nullptr);
    in.C2 = std::strtod(argv[4], nullptr);
    in.parallelFlow = std::string(argv[5]) == "1";
    const double scale = std::strtod(argv[6], nullptr);
    const int width = static_cast<int>(377 * scale + 0.5);
    const int height = static_cast<int>(241 * scale + 0.5);
    NoTextCanvas canvas(width, height);
    try {
        kestrine::DrawDiagram(canvas, in, scale);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "diagram_pixels: %s\n", e.what());
        return 1;
    }
    std::printf("P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const kestrine::TColorBytes c = kestrine::ColorToBytes(canvas.ReadPixel(x, y));
            std::putchar(c.Red);
            std::putchar(c.Green);
            std::putchar(c.Blue);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 74;
}
