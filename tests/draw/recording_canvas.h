#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/diagram.h"

namespace kestrine {

struct Write {
    int x, y;
    TColor color;
    bool operator==(const Write&) const = default;
};

// One call on the canvas, in the order made; pixel reads are not recorded.
struct CanvasCall {
    enum Kind { kPixel, kFill, kText } kind;
    int x = 0, y = 0;           // the pixel, the fill's top-left corner or the text's
    int right = 0, bottom = 0;  // the fill's far corner, exclusive
    TColor color = 0;           // the pixel's, the fill's or the text box's
    std::string text;
};

// An unbounded surface of the given background that records every write; reports the given
// size to the diagram but keeps pixels anywhere, so a test sees writes at negative places too.
class RecordingCanvas : public DiagramCanvas {
  public:
    explicit RecordingCanvas(TColor background = clWhite, int width = 377, int height = 241)
        : background_(background),
          width_(width),
          height_(height),
          surface_(width, height, background) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    TColor ReadPixel(int x, int y) const override {
        if (Contains(x, y)) return surface_.ReadPixel(x, y);
        const auto it = beyond_.find({x, y});
        return it == beyond_.end() ? background_ : it->second;
    }
    void WritePixel(int x, int y, TColor color) override {
        Store(x, y, color);
        writes_.push_back({x, y, color});
        calls_.push_back({CanvasCall::kPixel, x, y, 0, 0, color, {}});
    }
    void FillRect(int left, int top, int right, int bottom, TColor color) override {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                Store(x, y, color);
        }
        calls_.push_back({CanvasCall::kFill, left, top, right, bottom, color, {}});
    }
    void WriteText(int x, int y, std::string_view text, TColor box) override {
        calls_.push_back({CanvasCall::kText, x, y, 0, 0, box, std::string(text)});
    }

    const std::vector<Write>& Writes() const { return writes_; }
    const std::vector<CanvasCall>& Calls() const { return calls_; }

  private:
    void Store(int x, int y, TColor color) {
        if (Contains(x, y)) {
            surface_.WritePixel(x, y, color);
        } else {
            beyond_[{x, y}] = color;
        }
    }

    TColor background_;
    int width_, height_;
    PixelBuffer surface_;                           // the reported size
    std::map<std::pair<int, int>, TColor> beyond_;  // anywhere else
    std::vector<Write> writes_;
    std::vector<CanvasCall> calls_;
};

}  // namespace kestrine
