// The plan's own raster strokes: convex fills and one-pixel lines straight into rows of pixels, far cheaper
// than a painter's for the hundreds of thousands of small outlines of a big level.
#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace duvra::plan::raster {

// The rows [begin, end) of a picture that one thread draws; the whole picture by default.
struct Band {
    int begin = 0;
    int end = std::numeric_limits<int>::max();
    bool Holds(int y) const noexcept { return y >= begin && y < end; }
};

// Pixels whose centre lies inside a convex polygon, given in pixels, row by row to span(y, first, last), within
// width x height and band. A polygon that covers no pixel centre (a brush smaller than a pixel) gives the pixel its
// middle falls in, so that small details still show. Points and lines give nothing. However the picture is cut
// into bands, each pixel is given exactly as for the whole picture.
template <typename Span>
void FillConvex(const QPointF* points, std::size_t n, int width, int height, Span&& span, Band band = {}) {
    if (n < 3) return;
    double minY = points[0].y(), maxY = minY, sumX = 0, sumY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
        sumX += points[i].x();
        sumY += points[i].y();
    }
    if (maxY < band.begin - 1.0 || minY > band.end + 1.0) return;  // neither its rows nor its middle are the band's
    const int firstRow = std::max(0, static_cast<int>(std::ceil(minY - 0.5)));
    const int lastRow = std::min(height - 1, static_cast<int>(std::ceil(maxY - 0.5)) - 1);
    // The pixels of row y whose centre lies inside, if any.
    const auto spanOf = [&](int y, int& first, int& last) {
        const double centre = y + 0.5;
        double left = std::numeric_limits<double>::infinity(), right = -left;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF a = points[i], b = points[(i + 1) % n];
            if ((a.y() <= centre) == (b.y() <= centre)) continue;
            const double x = a.x() + (centre - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left > right) return false;
        first = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
        last = std::min(width - 1, static_cast<int>(std::ceil(right - 0.5)) - 1);
        return first <= last;
    };
    bool covered = false;
    int first = 0, last = 0;
    for (int y = std::max(firstRow, band.begin); y <= std::min(lastRow, band.end - 1); ++y) {
        if (!spanOf(y, first, last)) continue;
        covered = true;
        span(y, first, last);
    }
    if (covered) return;
    const int x = static_cast<int>(std::floor(sumX / static_cast<double>(n)));
    const int y = static_cast<int>(std::floor(sumY / static_cast<double>(n)));
    if (x < 0 || x >= width || y < 0 || y >= height || !band.Holds(y)) return;
    // Covered in another band after all: that band draws it.
    for (int row = firstRow; row <= lastRow; ++row)
        if (!band.Holds(row) && spanOf(row, first, last)) return;
    span(y, x, x);
}

// A one-pixel line from a to b, clipped to width x height and band, to plot(x, y). However the picture is cut
// into bands, each pixel is plotted exactly as for the whole picture.
template <typename Plot>
void DrawLine(QPointF a, QPointF b, int width, int height, Plot&& plot, Band band = {}) {
    // Liang-Barsky against the picture grown by a pixel: a zoomed-in edge may be far longer than the picture.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const auto clip = [&t0, &t1](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    // Most edges of a level seen whole lie inside the picture and need no clip.
    const bool inside = a.x() >= -1 && a.x() <= width + 1 && a.y() >= -1 && a.y() <= height + 1 && b.x() >= -1 &&
                        b.x() <= width + 1 && b.y() >= -1 && b.y() <= height + 1;
    if (!inside && (!clip(-dx, a.x() + 1) || !clip(dx, width + 1 - a.x()) || !clip(-dy, a.y() + 1) ||
                    !clip(dy, height + 1 - a.y())))
        return;
    // Stepped a pixel at a time along the longer direction; the clip keeps every point above -1, where adding
    // one before the cast floors it. Each step's point is computed afresh, not summed, so that a band may start
    // at any step and still meet the same pixels.
    const double x0 = a.x() + t0 * dx + 1, y0 = a.y() + t0 * dy + 1;
    const double spanX = (t1 - t0) * dx, spanY = (t1 - t0) * dy;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(spanX), std::fabs(spanY))));
    const double stepX = steps == 0 ? 0 : spanX / steps, stepY = steps == 0 ? 0 : spanY / steps;
    // The common case of an edge well inside the picture and the band: no step can leave them, whatever the
    // rounding of its last digits.
    const double safeTop = std::max(band.begin, 0) + 0.5, safeBottom = std::min(band.end, height) - 0.5;
    if (std::min(a.x(), b.x()) >= 0.5 && std::max(a.x(), b.x()) < width - 0.5 && std::min(a.y(), b.y()) >= safeTop &&
        std::max(a.y(), b.y()) < safeBottom) {
        for (int i = 0; i <= steps; ++i)
            plot(static_cast<int>(x0 + i * stepX) - 1, static_cast<int>(y0 + i * stepY) - 1);
        return;
    }
    int firstStep = 0, lastStep = steps;
    if (stepY != 0) {
        // The steps whose row lies in the band, a step to spare either side.
        const double top = std::max(band.begin, -1) + 1.0, bottom = std::min(band.end, height + 1) + 1.0;
        const double from = (top - y0) / stepY, to = (bottom - y0) / stepY;
        firstStep = static_cast<int>(std::clamp(std::floor(std::min(from, to)) - 1, 0.0, static_cast<double>(steps)));
        lastStep = static_cast<int>(std::clamp(std::ceil(std::max(from, to)) + 1, 0.0, static_cast<double>(steps)));
    }
    for (int i = firstStep; i <= lastStep; ++i) {
        const int px = static_cast<int>(x0 + i * stepX) - 1, py = static_cast<int>(y0 + i * stepY) - 1;
        if (px >= 0 && px < width && py >= 0 && py < height && band.Holds(py)) plot(px, py);
    }
}

}  // namespace duvra::plan::raster
