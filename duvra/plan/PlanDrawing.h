// A level seen from above, the front or the side: brushes as filled shapes, patches as outlines and point
// entities as marks in their team's colour, for one map or for several maps laid over each other.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QRectF>
#include <QTransform>

#include "velkor/model/Entities.h"
#include "velkor/model/Records.h"

class QPainter;

namespace duvra::plan {

// top: x right, y up; front: x right, z up; side: y right, z up.
enum class View { top, front, side };

enum class Team { none, red, blue };

// What one map shows in a view, in map units projected onto the view's plane.
struct PlanShapes {
    int layer = 0;                       // which colour the map is drawn in
    std::vector<QPolygonF> brushFaces;   // only faces that enclose an area in this view
    std::vector<QPolygonF> patches;
    struct Mark {
        QPointF at;
        Team team = Team::none;
    };
    std::vector<Mark> marks;
    QRectF bounds;  // of all the above; meaningless when there is nothing
    // Where a transform's rotation axis or mirror plane meets the view: a point where the view looks along the
    // axis, else the line through at along direction. Outside the bounds, which they do not widen.
    struct Guide {
        enum class Kind { rotation, flip };
        Kind kind = Kind::rotation;
        QPointF at;
        std::optional<QPointF> direction;
    };
    std::vector<Guide> guides;
};

// A map point seen in a view, in map units.
QPointF Project(const velkor::vec3_t& point, View view);
// Whether a projected polygon covers any area: a face seen edge-on covers none, and drawing it would only
// thicken the outline.
bool EnclosesArea(const QPolygonF& polygon);

// The team colour of a point entity by its class name: red or blue flags, spawn points and player starts.
Team TeamOf(const std::string& classname);

// Computes the shapes of a loaded map; its brushes' windings are computed (and their bounds stored) as it goes.
// stopped, when given, is asked now and then; once it answers true the shapes so far are returned.
PlanShapes ShapesOf(const velkor::Entities& entities, View view, int layer,
                    const std::function<bool()>& stopped = {});

// Maps view coordinates to the picture's pixels: fitted to width with a margin, y up.
class PlanFrame {
public:
    PlanFrame(const std::vector<PlanShapes>& maps, int width);
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    QPointF ToPixel(QPointF p) const noexcept;
    QPolygonF ToPixels(const QPolygonF& polygon) const;
    double MarkRadius() const noexcept;
    QTransform Transform() const noexcept;

private:
    QRectF bounds_;
    int width_ = 0, height_ = 0;
    double scale_ = 1, margin_ = 0;
};

// What a view must hold to show the maps whole: their shapes, each rotation origin, and each mirror plane where
// it passes closest to the middle of the shapes. Nothing when there is nothing to show.
std::optional<QRectF> ExtentToShow(const std::vector<PlanShapes>& maps);

// A point entity's mark as drawn, in the device's pixels.
struct DrawnMark {
    QPointF at;
    double radius = 0;
    Team team = Team::none;
    friend bool operator==(const DrawnMark&, const DrawnMark&) = default;
};

// The marks to draw, in drawing order. A mark covers about the entity's own footprint at the scale of
// toPixels, from a few pixels when the level is seen whole up to largestRadius when zoomed in. Team marks come
// last, above everything; a grey mark that would overlap one placed before it (a team mark first of all) is left
// out, so that on a crowded level the items do not bury the rooms. Marks outside area are left out.
std::vector<DrawnMark> LayOutMarks(const std::vector<PlanShapes>& maps, const QTransform& toPixels,
                                   const QRectF& area, double largestRadius);

// Paints the maps over what the device holds: every map's brush faces filled, then where the faces of two maps
// cover the same pixels, that tint, then edges, patches, marks (LayOutMarks) and guides. toPixels takes view
// coordinates to the device's; area is the part of the device to paint.
void PaintPlan(QPainter& painter, const std::vector<PlanShapes>& maps, const QTransform& toPixels,
               const QRect& area, double largestMarkRadius);

// A picture of size pixels as PaintPlan paints it, for a window that follows typing on a large level: the brush
// faces must be convex outlines (PlacedOutlines gives them), filled and edged by a plain scan of their pixels.
// stopped, when given, is asked now and then (from several threads); once it answers true an empty picture is
// returned. The rows are shared among bands threads, by default one per core up to four; the picture is the same
// however many.
QImage DrawPicture(const std::vector<PlanShapes>& maps, const QTransform& toPixels, QSize size,
                   double largestMarkRadius, const std::function<bool()>& stopped = {}, int bands = 0);

// The whole of the maps on the background, overlaps tinted.
QImage DrawImage(const std::vector<PlanShapes>& maps, int width);
// A standalone SVG document: one <polygon> per brush face and patch, one <circle> per mark.
std::string DrawSvg(const std::vector<PlanShapes>& maps, int width);

// The colours the drawing uses, for whoever checks or explains a picture.
QColor BrushColour(int layer);
QColor PatchColour(int layer);
QColor EdgeColour(int layer);  // brush faces' edges
QColor MarkColour(Team team);
QColor Background();
// Where brushes of two maps lie over each other in the plan.
QColor OverlapTint();
QColor GuideColour(PlanShapes::Guide::Kind kind);

}  // namespace duvra::plan
