#include "duvra/plan/PlanDrawing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <exception>
#include <map>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <thread>
#include <utility>

#include <QColor>
#include <QPainter>
#include <QLineF>
#include <QPen>

#include "duvra/plan/Extent.h"
#include "duvra/plan/RasterSpans.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/model/Brush.h"
#include "velkor/model/BrushDef.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Key.h"
#include "velkor/model/PatchDef2.h"

namespace duvra::plan {

QPointF Project(const velkor::vec3_t& point, View view) {
    switch (view) {
        case View::front: return {point.x, point.z};
        case View::side: return {point.y, point.z};
        case View::top: break;
    }
    return {point.x, point.y};
}

bool EnclosesArea(const QPolygonF& polygon) {
    double twiceArea = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twiceArea) > 1e-6;
}

Team TeamOf(const std::string& classname) {
    static constexpr std::array<std::string_view, 3> red{"team_CTF_redflag", "team_CTF_redspawn", "team_CTF_redplayer"};
    static constexpr std::array<std::string_view, 3> blue{"team_CTF_blueflag", "team_CTF_bluespawn",
                                                          "team_CTF_blueplayer"};
    if (std::find(red.begin(), red.end(), classname) != red.end()) return Team::red;
    if (std::find(blue.begin(), blue.end(), classname) != blue.end()) return Team::blue;
    return Team::none;
}

PlanFrame::PlanFrame(const std::vector<PlanShapes>& maps, int width) : width_(std::max(width, 16)) {
    Extent extent;
    for (const auto& map : maps) {
        if (map.brushFaces.empty() && map.patches.empty() && map.marks.empty()) continue;
        extent.Add(map.bounds.topLeft());
        extent.Add(map.bounds.bottomRight());
    }
    if (extent.empty) extent.Add({0, 0});
    // A point or a line still gets a square to sit in.
    const double spanX = std::max(extent.maxX - extent.minX, 64.0);
    const double spanY = std::max(extent.maxY - extent.minY, 64.0);
    const double centreX = (extent.minX + extent.maxX) / 2, centreY = (extent.minY + extent.maxY) / 2;
    bounds_ = QRectF(centreX - spanX / 2, centreY - spanY / 2, spanX, spanY);
    margin_ = std::max(8.0, width_ / 32.0);
    scale_ = (width_ - 2 * margin_) / spanX;
    // A very tall level is squeezed rather than drawn miles high.
    const double maxHeight = 4.0 * width_;
    if (spanY * scale_ + 2 * margin_ > maxHeight) scale_ = (maxHeight - 2 * margin_) / spanY;
    height_ = static_cast<int>(std::ceil(spanY * scale_ + 2 * margin_));
}

QPointF PlanFrame::ToPixel(QPointF p) const noexcept {
    const double drawnWidth = bounds_.width() * scale_;
    const double left = (width_ - drawnWidth) / 2;
    return {left + (p.x() - bounds_.left()) * scale_, height_ - margin_ - (p.y() - bounds_.top()) * scale_};
}

QPolygonF PlanFrame::ToPixels(const QPolygonF& polygon) const {
    QPolygonF pixels;
    pixels.reserve(polygon.size());
    for (const QPointF& p : polygon) pixels << ToPixel(p);
    return pixels;
}

double PlanFrame::MarkRadius() const noexcept { return std::max(3.0, width_ / 200.0); }

QColor BrushColour(int layer) {
    // Neither red nor blue: those belong to the team marks.
    static const std::array<QColor, 6> colours{QColor(96, 104, 112), QColor(214, 150, 40), QColor(60, 150, 110),
                                               QColor(150, 96, 170), QColor(150, 120, 80), QColor(40, 160, 170)};
    return colours[static_cast<std::size_t>(layer) % colours.size()];
}

QColor PatchColour(int layer) { return BrushColour(layer).darker(170); }

QColor EdgeColour(int layer) { return BrushColour(layer).lighter(135); }

QColor MarkColour(Team team) {
    switch (team) {
        case Team::red: return {220, 30, 30};
        case Team::blue: return {30, 70, 230};
        case Team::none: break;
    }
    return {150, 150, 150};
}

QColor Background() { return {250, 250, 246}; }

QColor OverlapTint() { return {236, 64, 200}; }

QColor GuideColour(PlanShapes::Guide::Kind kind) {
    return kind == PlanShapes::Guide::Kind::rotation ? QColor(20, 20, 20) : QColor(0, 130, 70);
}

QTransform PlanFrame::Transform() const noexcept {
    const double left = (width_ - bounds_.width() * scale_) / 2;
    return {scale_, 0, 0, -scale_, left - bounds_.left() * scale_, height_ - margin_ + bounds_.top() * scale_};
}

namespace {

// A face in pixels, up to an eighth of one, whichever corner it starts at and whichever way it runs: seen from
// above, a brush's floor and ceiling are the same polygon, and so are the touching faces of stacked brushes.
struct FaceKey {
    std::int64_t count, left, top, right, bottom, sumX, sumY;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};
struct FaceKeyHash {
    std::size_t operator()(const FaceKey& k) const noexcept {
        std::size_t h = 1469598103934665603ULL;
        for (const std::int64_t v : {k.count, k.left, k.top, k.right, k.bottom, k.sumX, k.sumY})
            h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ULL;
        return h;
    }
};
FaceKey KeyOf(const QPolygonF& pixels) {
    const auto eighths = [](double v) { return static_cast<std::int64_t>(std::llround(v * 8)); };
    const QRectF box = pixels.boundingRect();
    double sumX = 0, sumY = 0;
    for (const QPointF& p : pixels) {
        sumX += p.x();
        sumY += p.y();
    }
    return {pixels.size(), eighths(box.left()), eighths(box.top()), eighths(box.right()), eighths(box.bottom()),
            eighths(sumX), eighths(sumY)};
}

// The brush faces' fill over area: each map's colour where it alone covers a pixel, the tint where faces of two
// or more maps do, transparent elsewhere. Each map is filled into a mask of its own, unsmoothed (a level's
// floors and ceilings lie many deep), so that a map's own faces over each other count once.
QImage FillLayer(const std::vector<PlanShapes>& maps, const std::vector<std::vector<QPolygonF>>& faces,
                 const QRect& area) {
    const QSize size = area.size();
    const std::size_t pixels = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    std::vector<std::uint8_t> count(pixels), owner(pixels);
    QImage mask(size, QImage::Format_Grayscale8);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        if (faces[m].empty()) continue;
        mask.fill(0);
        QPainter painter(&mask);
        painter.translate(-area.left(), -area.top());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const auto& face : faces[m]) painter.drawPolygon(face);
        painter.end();
        const auto index = static_cast<std::uint8_t>(std::min<std::size_t>(m, 255));
        for (int y = 0; y < size.height(); ++y) {
            const std::uint8_t* line = mask.constScanLine(y);
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width());
            for (int x = 0; x < size.width(); ++x) {
                if (line[x] == 0) continue;
                const std::size_t at = row + static_cast<std::size_t>(x);
                if (count[at] < 2) ++count[at];
                owner[at] = index;
            }
        }
    }
    std::vector<QRgb> colours;
    for (const auto& map : maps) colours.push_back(BrushColour(map.layer).rgb());
    const QRgb tint = OverlapTint().rgb();
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width());
        for (int x = 0; x < size.width(); ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x);
            line[x] = count[at] == 0 ? 0 : (count[at] == 1 ? colours[owner[at]] : tint);
        }
    }
    return layer;
}

// The guide's line from one side of area to the other.
QLineF AcrossArea(QPointF at, QPointF direction, const QRectF& area) {
    const double length = std::hypot(direction.x(), direction.y());
    if (length == 0) return {at, at};
    const QPointF unit = direction / length;
    const QPointF centre = area.center();
    const double reach = std::hypot(at.x() - centre.x(), at.y() - centre.y()) + std::hypot(area.width(), area.height());
    return {at - unit * reach, at + unit * reach};
}

// Half the width of a player's or an item's box, in map units: the ground a grey mark stands for. A team mark
// stands for a little more, so that it stays the easiest to find.
constexpr double kFootprint = 16;
constexpr double kTeamFootprint = 24;
// Pixels: below these a mark would be lost among the brushes' edges.
constexpr double kSmallestGrey = 2;
constexpr double kSmallestTeam = 3;
// The rotation origin's ring, in pixels.
constexpr double kGuideRadius = 7;

// Marks placed so far, by the cell of a grid of pixels over the box they lie in, for asking whether a new one
// overlaps. A cell is at least a mark across, so that an overlapping mark lies in one of the nine cells round a
// mark's own.
class MarkGrid {
public:
    MarkGrid(double cell, const QRectF& area)
        : cell_(std::max(cell, 1.0)),
          left_(area.left() - cell_),
          top_(area.top() - cell_),
          columns_(static_cast<std::int64_t>(std::ceil(area.width() / cell_)) + 3),
          rows_(static_cast<std::int64_t>(std::ceil(area.height() / cell_)) + 3),
          cells_(static_cast<std::size_t>(columns_ * rows_)) {}
    bool Overlaps(const DrawnMark& mark) const {
        const auto [cx, cy] = Cell(mark.at);
        for (std::int64_t x = std::max<std::int64_t>(cx - 1, 0); x <= std::min(cx + 1, columns_ - 1); ++x) {
            for (std::int64_t y = std::max<std::int64_t>(cy - 1, 0); y <= std::min(cy + 1, rows_ - 1); ++y) {
                for (const DrawnMark& other : cells_[static_cast<std::size_t>(y * columns_ + x)]) {
                    const double reach = mark.radius + other.radius;
                    const QPointF d = mark.at - other.at;
                    if (d.x() * d.x() + d.y() * d.y() < reach * reach) return true;
                }
            }
        }
        return false;
    }
    void Add(const DrawnMark& mark) {
        const auto [x, y] = Cell(mark.at);
        cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(mark);
    }

private:
    std::pair<std::int64_t, std::int64_t> Cell(QPointF p) const {
        return {std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((p.x() - left_) / cell_)), 0, columns_ - 1),
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((p.y() - top_) / cell_)), 0, rows_ - 1)};
    }
    double cell_, left_, top_;
    std::int64_t columns_, rows_;
    std::vector<std::vector<DrawnMark>> cells_;
};

}  // namespace

std::optional<QRectF> ExtentToShow(const std::vector<PlanShapes>& maps) {
    Extent shapes;
    for (const auto& map : maps) {
        if (map.brushFaces.empty() && map.patches.empty() && map.marks.empty()) continue;
        shapes.Add(map.bounds.topLeft());
        shapes.Add(map.bounds.bottomRight());
    }
    Extent all = shapes;
    for (const auto& map : maps) {
        for (const auto& guide : map.guides) {
            const double length = guide.direction ? std::hypot(guide.direction->x(), guide.direction->y()) : 0;
            if (guide.kind == PlanShapes::Guide::Kind::rotation || length == 0 || shapes.empty) {
                all.Add(guide.at);
                continue;
            }
            // A line crosses the whole view: its point nearest the shapes' middle brings it in at least cost.
            const QPointF unit = *guide.direction / length;
            const QPointF middle = shapes.Rect().center();
            const QPointF d = middle - guide.at;
            all.Add(guide.at + unit * (d.x() * unit.x() + d.y() * unit.y()));
        }
    }
    if (all.empty) return std::nullopt;
    return all.Rect();
}

std::vector<DrawnMark> LayOutMarks(const std::vector<PlanShapes>& maps, const QTransform& toPixels,
                                   const QRectF& area, double largestRadius) {
    // Pixels per map unit, whichever way the transform turns or mirrors.
    const double scale = std::sqrt(std::fabs(toPixels.determinant()));
    const double largest = std::max(largestRadius, kSmallestTeam);
    const double teamRadius = std::clamp(kTeamFootprint * scale, kSmallestTeam, largest);
    const double greyRadius = std::clamp(kFootprint * scale, kSmallestGrey, std::max(kSmallestGrey, teamRadius * 0.75));
    const auto inView = [&area](const DrawnMark& mark) {
        return area.adjusted(-mark.radius, -mark.radius, mark.radius, mark.radius).contains(mark.at);
    };
    std::vector<DrawnMark> teams, candidates, greys;
    Extent reach;
    for (const auto& map : maps) {
        for (const auto& mark : map.marks) {
            const bool team = mark.team != Team::none;
            const DrawnMark drawn{toPixels.map(mark.at), team ? teamRadius : greyRadius, mark.team};
            if (!inView(drawn)) continue;
            (team ? teams : candidates).push_back(drawn);
            reach.Add(drawn.at);
        }
    }
    if (reach.empty) return {};
    // The grid covers the marks shown, in at most a few cells per mark however far apart they lie.
    const QRectF box = reach.Rect().adjusted(-1, -1, 1, 1);
    const double fewCells = 4.0 * static_cast<double>(teams.size() + candidates.size()) + 1024;
    MarkGrid placed(std::max(2 * std::max(teamRadius, greyRadius), std::sqrt(box.width() * box.height() / fewCells)),
                    box);
    for (const DrawnMark& drawn : teams) placed.Add(drawn);
    for (const DrawnMark& drawn : candidates) {
        if (placed.Overlaps(drawn)) continue;
        greys.push_back(drawn);
        placed.Add(drawn);
    }
    greys.insert(greys.end(), teams.begin(), teams.end());
    return greys;
}

namespace {

// What lies over the brushes: patches, marks and guides, smoothed.
// quick: the patches are drawn already, and each mark is a copy of one drawn once per colour and size, placed
// to the pixel; thousands of smoothed ellipses would cost a picture that follows typing many times over.
// laidOut, when given, is what LayOutMarks gives for the same arguments.
void PaintOverlays(QPainter& painter, const std::vector<PlanShapes>& maps, const QTransform& toPixels,
                   const QRect& area, double largestMarkRadius, bool quick = false,
                   const std::vector<DrawnMark>* laidOut = nullptr) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (!quick) {
        for (const auto& map : maps) {
            painter.setPen(QPen(PatchColour(map.layer), 1.5));
            painter.setBrush(Qt::NoBrush);
            for (const auto& patch : map.patches) painter.drawPolygon(toPixels.map(patch));
        }
    }
    // Grey marks outlined lightly: many of them, they would otherwise darken the level they stand on.
    const QPen teamOutline(QColor(20, 20, 20), 1), greyOutline(QColor(70, 70, 70), 0.75);
    const auto paintMark = [&](QPainter& on, const DrawnMark& mark) {
        on.setPen(mark.team == Team::none ? greyOutline : teamOutline);
        on.setBrush(MarkColour(mark.team));
        on.drawEllipse(mark.at, mark.radius, mark.radius);
    };
    std::map<std::pair<Team, double>, QImage> copies;
    std::vector<DrawnMark> marks;
    if (!laidOut) {
        marks = LayOutMarks(maps, toPixels, area, largestMarkRadius);
        laidOut = &marks;
    }
    for (const DrawnMark& mark : *laidOut) {
        if (!quick) {
            paintMark(painter, mark);
            continue;
        }
        const int half = static_cast<int>(std::ceil(mark.radius)) + 2;
        QImage& copy = copies[{mark.team, mark.radius}];
        if (copy.isNull()) {
            copy = QImage(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
            copy.fill(Qt::transparent);
            QPainter on(&copy);
            on.setRenderHint(QPainter::Antialiasing);
            paintMark(on, {QPointF(half + 0.5, half + 0.5), mark.radius, mark.team});
        }
        painter.drawImage(QPoint(static_cast<int>(std::floor(mark.at.x())) - half,
                                 static_cast<int>(std::floor(mark.at.y())) - half),
                          copy);
    }
    for (const auto& map : maps) {
        for (const auto& guide : map.guides) {
            const QColor colour = GuideColour(guide.kind);
            const QPointF at = toPixels.map(guide.at);
            if (guide.direction) {
                QPen pen(colour, 1.5, Qt::DashLine);
                painter.setPen(pen);
                const QPointF along = toPixels.map(guide.at + *guide.direction) - at;
                painter.drawLine(AcrossArea(at, along, area));
            }
            if (guide.kind == PlanShapes::Guide::Kind::rotation) {
                // The turning point: a ring with a cross, big enough to find on a crowded level.
                const double r = kGuideRadius;
                painter.setPen(QPen(colour, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(at, r, r);
                painter.drawLine(at - QPointF(r * 1.6, 0), at + QPointF(r * 1.6, 0));
                painter.drawLine(at - QPointF(0, r * 1.6), at + QPointF(0, r * 1.6));
            }
        }
    }
}

}  // namespace

void PaintPlan(QPainter& painter, const std::vector<PlanShapes>& maps, const QTransform& toPixels,
               const QRect& area, double largestMarkRadius) {
    painter.save();
    // Each map's faces in pixels once, for the fill, the overlap and the edges.
    std::vector<std::vector<QPolygonF>> faces(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        std::unordered_set<FaceKey, FaceKeyHash> seen;
        seen.reserve(maps[i].brushFaces.size());
        faces[i].reserve(maps[i].brushFaces.size());
        for (const auto& face : maps[i].brushFaces) {
            QPolygonF pixels = toPixels.map(face);
            // Wholly outside what is painted: a zoomed view skips most of a level.
            if (!pixels.boundingRect().intersects(area) || !seen.insert(KeyOf(pixels)).second) continue;
            faces[i].push_back(std::move(pixels));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), FillLayer(maps, faces, area));
    // Filled alone, a level is one blot under its sky and floors: the faces' edges show its walls and rooms.
    // They are thousands of hairlines, drawn unsmoothed as a cosmetic pen's lines: stroked as outlines or
    // smoothed, they would cost the redraw several times over.
    for (std::size_t i = 0; i < maps.size(); ++i) {
        QPen edge(EdgeColour(maps[i].layer), 1);
        edge.setCosmetic(true);
        painter.setPen(edge);
        painter.setBrush(Qt::NoBrush);
        for (const auto& face : faces[i]) painter.drawPolygon(face);
    }
    PaintOverlays(painter, maps, toPixels, area, largestMarkRadius);
    painter.restore();
}

using raster::Band;
using raster::DrawLine;
using raster::FillConvex;

namespace {

// Each map's brush outlines in pixels, those wholly outside the picture left out.
struct PixelOutlines {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> ends;  // where each outline's points end
    std::vector<Extent> boxes;        // each outline's
};

// Asks stopped now and then: each thread drawing a band has its own.
class StopCheck {
public:
    explicit StopCheck(const std::function<bool()>& stopped) : stopped_(stopped) {}
    bool operator()() {
        if (!stopped_ || untilAsked_-- > 0) return false;
        untilAsked_ = 2048;
        return stopped_();
    }

private:
    const std::function<bool()>& stopped_;
    std::size_t untilAsked_ = 0;
};

// What every band of a picture shares; each band writes only its own rows of the arrays and the picture.
struct PictureWork {
    const std::vector<PlanShapes>& maps;
    const QTransform& toPixels;
    int width = 0, height = 0;
    std::vector<PixelOutlines> outlines;
    std::vector<std::uint8_t> count, owner, mine;
    QImage picture;
    // Taken once before the bands start: asking the picture for its pixels writes to it.
    QRgb* bits = nullptr;
    qsizetype stride = 0;
};

// One map's outlines in pixels; false when stopped.
bool OutlinesInPixels(const PlanShapes& map, const QTransform& toPixels, int width, int height, StopCheck& stop,
                      PixelOutlines& outlines) {
    // An affine transform by hand: QTransform::map asks the transform's type at every point.
    const bool affine = toPixels.isAffine();
    const double m11 = toPixels.m11(), m12 = toPixels.m12(), m21 = toPixels.m21(), m22 = toPixels.m22();
    const double dx = toPixels.dx(), dy = toPixels.dy();
    auto& [points, ends, boxes] = outlines;
    points.reserve(map.brushFaces.size() * 4);
    for (const QPolygonF& outline : map.brushFaces) {
        if (stop()) return false;
        const std::size_t begin = points.size();
        Extent box;
        for (const QPointF& p : outline) {
            const QPointF at = affine ? QPointF(m11 * p.x() + m21 * p.y() + dx, m12 * p.x() + m22 * p.y() + dy)
                                      : toPixels.map(p);
            box.Add(at);
            points.push_back(at);
        }
        if (box.empty || box.maxX < 0 || box.maxY < 0 || box.minX > width || box.minY > height) {
            points.resize(begin);
            continue;
        }
        ends.push_back(static_cast<std::uint32_t>(points.size()));
        boxes.push_back(box);
    }
    return true;
}

// The band's pixels in each map's colour where it alone covers them, the tint where two or more do; a map's own
// outlines over each other count once.
bool FillBand(PictureWork& work, Band band, StopCheck& stop) {
    const auto row = [&work](int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(work.width); };
    const std::size_t bandBegin = row(band.begin), bandEnd = row(band.end);
    for (std::size_t m = 0; m < work.maps.size(); ++m) {
        std::fill(work.mine.begin() + static_cast<std::ptrdiff_t>(bandBegin),
                  work.mine.begin() + static_cast<std::ptrdiff_t>(bandEnd), 0);
        const auto& [points, ends, boxes] = work.outlines[m];
        std::uint32_t begin = 0;
        for (std::size_t o = 0; o < ends.size(); ++o) {
            if (stop()) return false;
            const std::uint32_t end = ends[o];
            // Neither the rows nor the middle of one outside the band are the band's.
            if (boxes[o].maxY < band.begin - 1.0 || boxes[o].minY > band.end + 1.0) {
                begin = end;
                continue;
            }
            FillConvex(
                points.data() + begin, end - begin, work.width, work.height,
                [&](int y, int first, int last) {
                    std::memset(work.mine.data() + row(y) + static_cast<std::size_t>(first), 1,
                                static_cast<std::size_t>(last - first + 1));
                },
                band);
            begin = end;
        }
        const auto index = static_cast<std::uint8_t>(std::min<std::size_t>(m, 255));
        for (std::size_t at = bandBegin; at < bandEnd; ++at) {
            if (!work.mine[at]) continue;
            if (work.count[at] < 2) ++work.count[at];
            work.owner[at] = index;
        }
    }
    std::vector<QRgb> colours;
    for (const auto& map : work.maps) colours.push_back(BrushColour(map.layer).rgb());
    const QRgb background = Background().rgb(), tint = OverlapTint().rgb();
    for (int y = band.begin; y < band.end; ++y) {
        QRgb* line = work.bits + y * work.stride;
        for (int x = 0; x < work.width; ++x) {
            const std::size_t at = row(y) + static_cast<std::size_t>(x);
            line[x] = work.count[at] == 0 ? background : (work.count[at] == 1 ? colours[work.owner[at]] : tint);
        }
    }
    return true;
}

// The outlines' edges, which show the walls and rooms, and the patches as plain lines (at a level's scale their
// smoothing shows nothing), over the band.
bool EdgeBand(PictureWork& work, Band band, StopCheck& stop) {
    QRgb* const bits = work.bits;
    const qsizetype stride = work.stride;
    for (std::size_t m = 0; m < work.maps.size(); ++m) {
        const QRgb edge = EdgeColour(work.maps[m].layer).rgb();
        const auto plot = [bits, stride, edge](int x, int y) { bits[y * stride + x] = edge; };
        const auto& [points, ends, boxes] = work.outlines[m];
        std::uint32_t begin = 0;
        for (std::size_t o = 0; o < ends.size(); ++o) {
            if (stop()) return false;
            const QPointF* outline = points.data() + begin;
            const std::size_t n = ends[o] - begin;
            begin = ends[o];
            const Extent& box = boxes[o];
            // An outline within a pixel is that pixel already; one outside the band is another's.
            if (box.maxX - box.minX < 1.5 && box.maxY - box.minY < 1.5) continue;
            if (box.maxY < band.begin - 1.0 || box.minY > band.end + 1.0) continue;
            for (std::size_t i = 0; i < n; ++i)
                DrawLine(outline[i], outline[(i + 1) % n], work.width, work.height, plot, band);
        }
    }
    for (const auto& map : work.maps) {
        const QRgb colour = PatchColour(map.layer).rgb();
        const auto plot = [bits, stride, colour](int x, int y) { bits[y * stride + x] = colour; };
        for (const QPolygonF& patch : map.patches) {
            if (stop()) return false;
            const QPolygonF inPixels = work.toPixels.map(patch);
            const QRectF box = inPixels.boundingRect();
            if (box.right() < 0 || box.bottom() < 0 || box.left() > work.width || box.top() > work.height) continue;
            if (box.bottom() < band.begin - 1.0 || box.top() > band.end + 1.0) continue;
            for (qsizetype i = 0; i < inPixels.size(); ++i)
                DrawLine(inPixels[i], inPixels[(i + 1) % inPixels.size()], work.width, work.height, plot, band);
        }
    }
    return true;
}

// Bands of at least this many rows: below it a thread costs more than it saves.
constexpr int kSmallestBand = 48;

int BandsFor(int height, int bands) {
    if (bands <= 0) bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return std::clamp(height / kSmallestBand, 1, bands);
}

}  // namespace

QImage DrawPicture(const std::vector<PlanShapes>& maps, const QTransform& toPixels, QSize size,
                   double largestMarkRadius, const std::function<bool()>& stopped, int bands) {
    const int width = std::max(size.width(), 1), height = std::max(size.height(), 1);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    PictureWork work{maps, toPixels, width, height, {}, {}, {}, {}, QImage(width, height, QImage::Format_RGB32)};
    work.outlines.resize(maps.size());
    work.count.resize(pixels);
    work.owner.resize(pixels);
    work.mine.resize(pixels);
    work.bits = reinterpret_cast<QRgb*>(work.picture.bits());
    work.stride = work.picture.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));

    // Side by side, so that a big level's redraw follows typing: first the maps' outlines in pixels, a map per
    // thread, and the marks laid out by the last thread; then the picture cut into bands of rows.
    const int threads = BandsFor(height, bands);
    const QRect area(0, 0, width, height);
    std::vector<DrawnMark> marks;
    std::atomic<bool> abandoned = false;
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    std::barrier outlined(threads);
    const auto draw = [&](int t) {
        StopCheck stop(stopped);
        try {
            for (auto m = static_cast<std::size_t>(t); m < maps.size(); m += static_cast<std::size_t>(threads))
                if (!OutlinesInPixels(maps[m], toPixels, width, height, stop, work.outlines[m])) abandoned = true;
            if (t == threads - 1) marks = LayOutMarks(maps, toPixels, area, largestMarkRadius);
        } catch (...) {
            failures[static_cast<std::size_t>(t)] = std::current_exception();
            abandoned = true;
        }
        outlined.arrive_and_wait();  // every thread arrives, whatever happened to it
        if (abandoned) return;
        try {
            const Band band{height * t / threads, height * (t + 1) / threads};
            if (!FillBand(work, band, stop) || !EdgeBand(work, band, stop)) abandoned = true;
        } catch (...) {
            failures[static_cast<std::size_t>(t)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(draw, t);
        draw(0);
    }
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (abandoned || (stopped && stopped())) return {};
    QPainter painter(&work.picture);
    PaintOverlays(painter, maps, toPixels, area, largestMarkRadius, true, &marks);
    painter.end();
    return std::move(work.picture);
}

QImage DrawImage(const std::vector<PlanShapes>& maps, int width) {
    const PlanFrame frame(maps, width);
    QImage image(frame.Width(), frame.Height(), QImage::Format_RGB32);
    image.fill(Background());
    QPainter painter(&image);
    PaintPlan(painter, maps, frame.Transform(), image.rect(), frame.MarkRadius());
    painter.end();
    return image;
}

}  // namespace duvra::plan
