// The plan's own raster strokes: convex fills and one-pixel lines straight into rows of pixels, far cheaper
// than a painter's for the hundreds of thousands of small outlines of a big level.
#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace duvra::plan::raster {

// Pixels whose centre lies inside a convex polygon, given in pixels, row by row to span(y, first, last), within
// width x height. A polygon that covers no pixel centre (a brush smaller than a pixel) gives the pixel its middle
// falls in, so that small details still show. Points and lines give nothing.
template <typename Span>
void FillConvex(const QPointF* points, std::size_t n, int width, int height, Span&& span) {
    if (n < 3) return;
    double minY = points[0].y(), maxY = minY, sumX = 0, sumY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
        sumX += points[i].x();
        sumY += points[i].y();
    }
    const int firstRow = std::max(0, static_cast<int>(std::ceil(minY - 0.5)));
    const int lastRow = std::min(height - 1, static_cast<int>(std::ceil(maxY - 0.5)) - 1);
    bool covered = false;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double centre = y + 0.5;
        double left = std::numeric_limits<double>::infinity(), right = -left;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF a = points[i], b = points[(i + 1) % n];
            if ((a.y() <= centre) == (b.y() <= centre)) continue;
            const double x = a.x() + (centre - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left > right) continue;
        const int first = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
        const int last = std::min(width - 1, static_cast<int>(std::ceil(right - 0.5)) - 1);
        if (first > last) continue;
        covered = true;
        span(y, first, last);
    }
    if (covered) return;
    const int x = static_cast<int>(std::floor(sumX / static_cast<double>(n)));
    const int y = static_cast<int>(std::floor(sumY / static_cast<double>(n)));
    if (x >= 0 && x < width && y >= 0 && y < height) span(y, x, x);
}

// A one-pixel line from a to b, clipped to width x height, to plot(x, y).
template <typename Plot>
void DrawLine(QPointF a, QPointF b, int width, int height, Plot&& plot) {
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
    if (!clip(-dx, a.x() + 1) || !clip(dx, width + 1 - a.x()) || !clip(-dy, a.y() + 1) ||
        !clip(dy, height + 1 - a.y()))
        return;
    // Stepped a pixel at a time along the longer direction; the clip keeps every point above -1, where adding
    // one before the cast floors it.
    double x = a.x() + t0 * dx + 1, y = a.y() + t0 * dy + 1;
    const double spanX = (t1 - t0) * dx, spanY = (t1 - t0) * dy;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(spanX), std::fabs(spanY))));
    const double stepX = steps == 0 ? 0 : spanX / steps, stepY = steps == 0 ? 0 : spanY / steps;
    for (int i = 0; i <= steps; ++i, x += stepX, y += stepY) {
        const int px = static_cast<int>(x) - 1, py = static_cast<int>(y) - 1;
        if (px >= 0 && px < width && py >= 0 && py < height) plot(px, py);
    }
}

}  // namespace duvra::plan::raster
