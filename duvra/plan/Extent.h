// The box round points of a plan, grown point by point.
#pragma once

#include <algorithm>

#include <QPointF>
#include <QRectF>

namespace duvra::plan {

// QRectF::united ignores a rectangle of no width or height, which a single point or a flat map is.
struct Extent {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;

    void Add(QPointF p) noexcept {
        if (empty) {
            minX = maxX = p.x();
            minY = maxY = p.y();
            empty = false;
            return;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // An empty rectangle while no point was added.
    QRectF Rect() const { return empty ? QRectF() : QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }
};

}  // namespace duvra::plan
