#pragma once

#include <cstdint>
#include <vector>

// Pixel-exact line and ellipse drawing. Everything goes through a canvas's read-pixel and
// write-pixel operations, so a picture depends only on the arguments and on the pixels already
// there, whatever surface lies behind the canvas.
namespace kestrine {

// Red in bits 0-7, green in 8-15, blue in 16-23 (the VCL TColor layout of a plain RGB colour).
using TColor = std::uint32_t;

inline constexpr TColor RgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor{red} | TColor{green} << 8 | TColor{blue} << 16;
}

inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;

// What a canvas answers for a pixel off its surface; never a plain RGB colour, like the
// platform's CLR_INVALID.
inline constexpr TColor ColorOffSurface = 0xFFFFFFFF;

struct TColorBytes {
    std::uint8_t Blue, Green, Red;
    bool operator==(const TColorBytes&) const = default;
};

constexpr TColorBytes ColorToBytes(TColor color) {
    return {static_cast<std::uint8_t>(color >> 16 & 255),
            static_cast<std::uint8_t>(color >> 8 & 255), static_cast<std::uint8_t>(color & 255)};
}

constexpr TColor BytesToColor(TColorBytes bytes) {
    return TColor{bytes.Red} + TColor{bytes.Green} * 256 + TColor{bytes.Blue} * 65536;
}

// A raster surface; x grows to the right, y downward, (0, 0) is the top-left pixel. Reading
// off the surface gives ColorOffSurface; writing there does nothing.
class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TColor ReadPixel(int x, int y) const = 0;
    virtual void WritePixel(int x, int y, TColor color) = 0;

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
};

// A canvas held in memory, one TColor per pixel, row by row.
class PixelBuffer : public Canvas {
  public:
    PixelBuffer(int width, int height, TColor fill = clWhite);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    TColor ReadPixel(int x, int y) const override;
    void WritePixel(int x, int y, TColor color) override;

  private:
    int width_;
    int height_;
    std::vector<TColor> pixels_;
};

// The plain one-pixel line from (x1, y1) to (x2, y2), both ends included (integer Bresenham;
// a decision value of exactly 0 steps the minor axis).
void PixelLine(Canvas& canvas, int x1, int y1, int x2, int y2, TColor color);

// An anti-aliased line (Wu-style, 16-bit fraction counter) blended into the pixels already
// there; both ends in full colour. Horizontal and vertical lines are plain PixelLines.
void SmoothLine(Canvas& canvas, int x1, int y1, int x2, int y2, TColor color);

// A line `width` pixels thick, for a picture drawn at a display scale: along the major axis,
// each column (row, where the line is steeper than 45°) gets the band from the line through the
// pixel corners (x1, y1) and (x2, y2) to `width` pixels below it (to its right), every pixel
// blended into what is there by the share of it that the band covers. Pixel (x, y) spans
// [x, x + 1) x [y, y + 1). A width of 1 or less is SmoothLine's line.
void WideLine(Canvas& canvas, int x1, int y1, int x2, int y2, int width, TColor color);

// The pixels whose centres (x + 0.5, y + 0.5) lie from inner to outer away from (cx, cy), both
// included: a ring that keeps its thickness at any scale.
void PixelRing(Canvas& canvas, double cx, double cy, double inner, double outer, TColor color);

// The outline of the ellipse with centre (cx, cy) and semi-axes rx across and ry down
// (midpoint algorithm, four-way symmetric).
void PixelEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, TColor color);

// A rectangle of whole pixels: columns left .. left + width - 1, rows top .. top + height - 1.
struct PixelRect {
    int left, top, width, height;
    bool operator==(const PixelRect&) const = default;
};

// The frame of a bevel control of width x height: the open polyline (1, h-1), (1, 1), (w-1, 1),
// (w-1, h-1), (1, h-1), each segment without its final pixel, as one rectangle per segment
// in that order (a segment of no length gives none). For w, h >= 3 this is the ring from
// (1, 1) to (w-1, h-1); row 0 and column 0 are never touched. Sizes below 0 count as 0.
std::vector<PixelRect> BevelFrame(int width, int height);

}  // namespace kestrine
