#include "draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace kestrine {

PixelBuffer::PixelBuffer(int width, int height, TColor fill)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

TColor PixelBuffer::ReadPixel(int x, int y) const {
    if (!Contains(x, y)) return ColorOffSurface;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void PixelBuffer::WritePixel(int x, int y, TColor color) {
    if (!Contains(x, y)) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)] = color;
}

// The routines count in 64 bits: for every argument whose 32-bit arithmetic does not overflow
// the results are the same, and extreme coordinates cannot overflow at all.
namespace {

bool FitsInt(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// A point beyond the range of int is off every surface.
void Write(Canvas& canvas, std::int64_t x, std::int64_t y, TColor color) {
    if (!FitsInt(x) || !FitsInt(y)) return;
    canvas.WritePixel(static_cast<int>(x), static_cast<int>(y), color);
}

// Near blend (towards the line colour) or far blend (towards the pixel already there). The two
// weights add up to 255 but the sum is divided by 256, so a blend never reaches the exact mix.
std::uint8_t Mix(std::uint32_t line, std::uint32_t old, std::uint32_t w, bool near) {
    const std::uint32_t v = near ? line * (255 - w) + old * w : old * (255 - w) + line * w;
    return static_cast<std::uint8_t>(v >> 8);
}

void Blend(Canvas& canvas, std::int64_t x, std::int64_t y, TColorBytes line, std::uint32_t w,
           bool near) {
    // Blended pixels lie between the line's ends, so they fit in an int.
    const TColorBytes old =
        ColorToBytes(canvas.ReadPixel(static_cast<int>(x), static_cast<int>(y)));
    const TColorBytes mixed{Mix(line.Blue, old.Blue, w, near), Mix(line.Green, old.Green, w, near),
                            Mix(line.Red, old.Red, w, near)};
    Write(canvas, x, y, BytesToColor(mixed));
}

}  // namespace

void PixelLine(Canvas& canvas, int x1, int y1, int x2, int y2, TColor color) {
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::int64_t{y2} - y1;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const std::int64_t ax = 2 * adx;
    const std::int64_t ay = 2 * ady;
    const std::int64_t sx = dx < 0 ? -1 : 1;
    const std::int64_t sy = dy < 0 ? -1 : 1;
    std::int64_t x = x1;
    std::int64_t y = y1;
    Write(canvas, x, y, color);
    if (ax > ay) {
        std::int64_t d = ay - adx;
        while (x != x2) {
            if (d >= 0) {
                y += sy;
                d -= ax;
            }
            x += sx;
            d += ay;
            Write(canvas, x, y, color);
        }
    } else {
        std::int64_t d = ax - ady;
        while (y != y2) {
            if (d >= 0) {
                x += sx;
                d -= ay;
            }
            y += sy;
            d += ax;
            Write(canvas, x, y, color);
        }
    }
}

void SmoothLine(Canvas& canvas, int x1, int y1, int x2, int y2, TColor color) {
    const TColorBytes line = ColorToBytes(color);
    if (y1 == y2 || x1 == x2) {
        PixelLine(canvas, x1, y1, x2, y2, color);
        return;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t xdir = x2 >= x1 ? 1 : -1;
    const std::int64_t dx = x2 >= x1 ? std::int64_t{x2} - x1 : std::int64_t{x1} - x2;
    const std::int64_t dy = std::int64_t{y2} - y1;
    std::uint16_t frac = 0;
    std::int64_t x = x1;
    std::int64_t y = y1;
    Write(canvas, x, y, color);
    if (dx < dy) {
        const auto adj = static_cast<std::uint16_t>(dx * 65536 / dy);
        for (std::int64_t i = 1; i < dy; ++i) {
            const std::uint16_t old = frac;
            frac = static_cast<std::uint16_t>(frac + adj);
            if (frac <= old) x += xdir;
            y += 1;
            const std::uint32_t w = frac >> 8;
            Blend(canvas, x, y, line, w, true);
            Blend(canvas, x + xdir, y, line, w, false);
        }
    } else {
        // An exact diagonal gives 65536, which wraps to 0: frac then stays put and the test
        // below steps y on every pixel.
        const auto adj = static_cast<std::uint16_t>(dy * 65536 / dx % 65536);
        for (std::int64_t i = 1; i < dx; ++i) {
            const std::uint16_t old = frac;
            frac = static_cast<std::uint16_t>(frac + adj);
            if (frac <= old) y += 1;
            x += xdir;
            const std::uint32_t w = frac >> 8;
            Blend(canvas, x, y, line, w, true);
            Blend(canvas, x, y + 1, line, w, false);
        }
    }
    Write(canvas, x2, y2, color);
}

namespace {

// The pixel taken toward the colour by the share `cover` (0 .. 1) of it.
void Cover(Canvas& canvas, std::int64_t x, std::int64_t y, TColor color, double cover) {
    if (!FitsInt(x) || !FitsInt(y) || !canvas.Contains(static_cast<int>(x), static_cast<int>(y)))
        return;
    if (cover >= 1.0) {
        canvas.WritePixel(static_cast<int>(x), static_cast<int>(y), color);
        return;
    }
    const TColorBytes old =
        ColorToBytes(canvas.ReadPixel(static_cast<int>(x), static_cast<int>(y)));
    const TColorBytes line = ColorToBytes(color);
    const auto mix = [cover](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * cover));
    };
    canvas.WritePixel(static_cast<int>(x), static_cast<int>(y),
                      BytesToColor({mix(old.Blue, line.Blue), mix(old.Green, line.Green),
                                    mix(old.Red, line.Red)}));
}

}  // namespace

void WideLine(Canvas& canvas, int x1, int y1, int x2, int y2, int width, TColor color) {
    if (width <= 1) {
        SmoothLine(canvas, x1, y1, x2, y2, color);
        return;
    }
    // u runs along the major axis, v across it.
    const bool steep = std::llabs(std::int64_t{y2} - y1) > std::llabs(std::int64_t{x2} - x1);
    std::int64_t u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
    std::int64_t u2 = steep ? y2 : x2, v2 = steep ? x2 : y2;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    // Each pixel is worked out on its own, so only those on the surface are visited.
    const std::int64_t lastU = (steep ? canvas.Height() : canvas.Width()) - std::int64_t{1};
    const std::int64_t lastV = (steep ? canvas.Width() : canvas.Height()) - std::int64_t{1};
    for (std::int64_t u = std::max<std::int64_t>(u1, 0); u <= std::min(u2, lastU); ++u) {
        // The product first: exact for any picture's coordinates.
        const double from = static_cast<double>(v1) +
                            (u2 == u1 ? 0.0
                                      : static_cast<double>(v2 - v1) * static_cast<double>(u - u1) /
                                            static_cast<double>(u2 - u1));
        const double to = from + width;
        const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(from)), 0);
        const auto end = std::min(static_cast<std::int64_t>(std::ceil(to)), lastV + 1);
        for (std::int64_t v = first; v < end; ++v) {
            const double cover =
                std::min(static_cast<double>(v + 1), to) - std::max(static_cast<double>(v), from);
            if (cover <= 0.0) continue;
            Cover(canvas, steep ? v : u, steep ? u : v, color, cover);
        }
    }
}

void PixelRing(Canvas& canvas, double cx, double cy, double inner, double outer, TColor color) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(outer) || !(inner <= outer) ||
        outer < 0.0) {
        return;
    }
    const double in2 = inner > 0.0 ? inner * inner : 0.0;
    const double out2 = outer * outer;
    // Only the part on the surface is visited.
    const double left = std::max(std::floor(cx - outer - 0.5), 0.0);
    const double right = std::min(std::ceil(cx + outer - 0.5), canvas.Width() - 1.0);
    const double top = std::max(std::floor(cy - outer - 0.5), 0.0);
    const double bottom = std::min(std::ceil(cy + outer - 0.5), canvas.Height() - 1.0);
    for (double y = top; y <= bottom; ++y) {
        for (double x = left; x <= right; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= in2 && d2 <= out2) {
                canvas.WritePixel(static_cast<int>(x), static_cast<int>(y), color);
            }
        }
    }
}

void PixelEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, TColor color) {
    // rx² · ry² must stay below 2^31 for the 32-bit arithmetic the outline is defined by; a
    // larger ellipse would come out as wrapped garbage, so it is not drawn at all.
    constexpr std::int64_t Limit = std::int64_t{1} << 31;
    const std::int64_t a2 = std::int64_t{rx} * rx;
    const std::int64_t b2 = std::int64_t{ry} * ry;
    if (a2 >= Limit || b2 >= Limit || a2 * b2 >= Limit) return;

    const std::int64_t twoA2 = 2 * a2;
    const std::int64_t twoB2 = 2 * b2;
    const auto plot4 = [&](std::int64_t x, std::int64_t y) {
        Write(canvas, cx + x, cy + y, color);
        Write(canvas, cx - x, cy + y, color);
        Write(canvas, cx + x, cy - y, color);
        Write(canvas, cx - x, cy - y, color);
    };

    std::int64_t x = 0;
    std::int64_t y = ry;
    std::int64_t px = 0;
    std::int64_t py = twoA2 * ry;
    plot4(x, y);

    std::int64_t p = b2 - a2 * ry + a2 / 4;
    while (px < py) {
        x += 1;
        px += twoB2;
        if (p < 0) {
            p += b2 + px;
        } else {
            y -= 1;
            py -= twoA2;
            p += b2 + px - py;
        }
        plot4(x, y);
    }

    // The second region's decision value starts from the curve's true value half a pixel
    // further on, in extended precision, rounded to nearest with ties to even.
    const long double half = static_cast<long double>(x) + 0.5L;
    const long double start = static_cast<long double>(b2) * half * half +
                              static_cast<long double>(a2 * (y - 1) * (y - 1)) -
                              static_cast<long double>(a2 * b2);
    p = static_cast<std::int64_t>(std::nearbyintl(start));
    while (y > 0) {
        y -= 1;
        py -= twoA2;
        if (p > 0) {
            p += a2 - py;
        } else {
            x += 1;
            px += twoB2;
            p += a2 - py + px;
        }
        plot4(x, y);
    }
}

namespace {

// Pixels from `from` towards `to`, without `to` itself, on one axis.
bool Run(std::int64_t from, std::int64_t to, std::int64_t& first, std::int64_t& count) {
    if (from == to) return false;
    first = from < to ? from : to + 1;
    count = from < to ? to - from : from - to;
    return true;
}

}  // namespace

std::vector<PixelRect> BevelFrame(int width, int height) {
    const std::int64_t w = width < 0 ? 0 : width;
    const std::int64_t h = height < 0 ? 0 : height;
    struct Point {
        std::int64_t x, y;
    };
    const Point points[] = {{1, h - 1}, {1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}};
    std::vector<PixelRect> rects;
    for (int i = 0; i < 4; ++i) {
        const Point a = points[i];
        const Point b = points[i + 1];
        std::int64_t first = 0;
        std::int64_t count = 0;
        if (a.x == b.x) {
            if (!Run(a.y, b.y, first, count)) continue;
            rects.push_back(
                {static_cast<int>(a.x), static_cast<int>(first), 1, static_cast<int>(count)});
        } else {
            if (!Run(a.x, b.x, first, count)) continue;
            rects.push_back(
                {static_cast<int>(first), static_cast<int>(a.y), static_cast<int>(count), 1});
        }
    }
    return rects;
}

}  // namespace kestrine
