// The plan as SVG: the same layers, colours and marks as the picture, as vector shapes.
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include <QColor>

#include "duvra/plan/PlanDrawing.h"

namespace duvra::plan {

namespace {

// Rounds to two decimals before writing, so 12.3456 becomes "12.35" and 3.0 becomes "3". If the
// text does not fit the 32-character buffer, it writes "0" instead.
std::string Number(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, std::round(value * 100) / 100);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// Writes "#rrggbb". HexRgb drops the colour's alpha.
std::string Svg(const QColor& colour) { return colour.name(QColor::HexRgb).toStdString(); }

// Builds an SVG points attribute as space-separated "x,y" pairs. An empty polygon gives an empty
// string.
std::string Points(const QPolygonF& pixels) {
    std::string text;
    for (const QPointF& p : pixels) {
        if (!text.empty()) text += ' ';
        text += Number(p.x()) + ',' + Number(p.y());
    }
    return text;
}

}  // namespace

// The frame fits all maps to width, the same as the picture does. Since later SVG elements paint
// over earlier ones, the order of the passes sets the stacking: every map's brush faces, then
// every map's patches, then the marks.
std::string DrawSvg(const std::vector<PlanShapes>& maps, int width) {
    const PlanFrame frame(maps, width);
    const std::string w = std::to_string(frame.Width()), h = std::to_string(frame.Height());
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + Svg(Background()) + "\"/>\n";
    // Each map gets one group, so its polygons inherit the fill and stroke. A later map's faces
    // cover an earlier map's.
    for (const auto& map : maps) {
        svg += "<g fill=\"" + Svg(BrushColour(map.layer)) + "\" stroke=\"" + Svg(EdgeColour(map.layer)) +
               "\" stroke-width=\"0.6\">\n";
        for (const auto& face : map.brushFaces) svg += "<polygon points=\"" + Points(frame.ToPixels(face)) + "\"/>\n";
        svg += "</g>\n";
    }
    // Patches go in a second pass, so that no map's brush faces hide another map's patches.
    for (const auto& map : maps) {
        svg += "<g fill=\"none\" stroke=\"" + Svg(PatchColour(map.layer)) + "\" stroke-width=\"1.5\">\n";
        for (const auto& patch : map.patches)
            svg += "<polygon points=\"" + Points(frame.ToPixels(patch)) + "\"/>\n";
        svg += "</g>\n";
    }
    // Every circle gets the frame's single radius. No mark is left out here for overlapping
    // another.
    const std::string radius = Number(frame.MarkRadius());
    svg += "<g stroke=\"#141414\" stroke-width=\"1\">\n";
    for (const bool teams : {false, true}) {  // team marks last, as in the picture
        for (const auto& map : maps) {
            for (const auto& mark : map.marks) {
                // Skips marks that do not belong to this pass. Grey marks go in the first pass and
                // team marks in the second.
                if ((mark.team != Team::none) != teams) continue;
                const QPointF at = frame.ToPixel(mark.at);
                svg += "<circle cx=\"" + Number(at.x()) + "\" cy=\"" + Number(at.y()) + "\" r=\"" + radius +
                       "\" fill=\"" + Svg(MarkColour(mark.team)) + "\"/>\n";
            }
        }
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace duvra::plan
