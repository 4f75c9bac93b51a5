/*
 * Counts the brush forms in a set of loaded maps and, when the forms are mixed, converts the
 * brushes to one form. The three forms counted are classic, Valve 220 and brushDef.
 * UnifyBrushForms reads the counts. With no brushDef present, it gives classic brushes Valve 220
 * axes. Otherwise it turns every texel brush into a brushDef, which needs each texture's image
 * size; TextureSizes reads those sizes from image headers under textures/ folders near the maps.
 * The conversion finds every size before changing anything, converts a brush shared by several
 * maps once, and throws when a size is missing.
 */
#include "duvra/jobs/BrushForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

#include "velkor/model/Error.h"
#include "velkor/transforms/BrushFormMath.h"

namespace duvra {

namespace {

// Skips null maps and entities without brushes; visit receives the container itself, so it may
// change it.
template <class Visit>
void ForEachBrushes(const std::vector<std::shared_ptr<velkor::MapFile>>& maps, Visit visit) {
    for (const auto& map : maps) {
        if (!map) continue;
        for (const auto& entity : *map->Entities())
            if (entity->BrushesIfAny()) visit(*entity->Brushes());
    }
}

// The unsigned char cast makes 0xFF read as 255, not a negative char.
unsigned Byte(const QByteArray& data, qsizetype i) { return static_cast<unsigned char>(data[i]); }

// Walks the segments after the two-byte start marker. Each segment is 0xFF, a marker byte and a
// big-endian length that counts its own two bytes; a length of 16 at i=2 puts the next marker at
// 20. Frame markers C0 to CF, except C4, C8 and CC, hold the height and then the width. The loop
// bound keeps every byte up to i+8 in range.
std::optional<std::pair<int, int>> JpegSize(const QByteArray& d) {
    qsizetype i = 2;
    while (i + 9 < d.size()) {
        if (Byte(d, i) != 0xFF) return std::nullopt;
        const unsigned marker = Byte(d, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        const qsizetype length = static_cast<qsizetype>(Byte(d, i + 2) << 8 | Byte(d, i + 3));
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const int h = static_cast<int>(Byte(d, i + 5) << 8 | Byte(d, i + 6));
            const int w = static_cast<int>(Byte(d, i + 7) << 8 | Byte(d, i + 8));
            return std::pair{w, h};
        }
        // A length below 2 cannot cover its own bytes; no size is reported.
        if (length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

// Brushes without faces are not counted, and item types other than Brush and BrushDef are ignored.
// A brush reachable from two maps is counted once for each map.
BrushFormCounts CountBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps) {
    BrushFormCounts counts;
    ForEachBrushes(maps, [&](velkor::Brushes& brushes) {
        for (const auto& item : brushes) {
            if (const auto* brush = dynamic_cast<const velkor::Brush*>(item.get())) {
                if (brush->facesRef().empty()) continue;
                ++(brush->IsValve220() ? counts.valve : counts.classic);
            } else if (const auto* def = dynamic_cast<const velkor::BrushDef*>(item.get())) {
                if (!def->facesRef().empty()) ++counts.brushDef;
            }
        }
    });
    return counts;
}

// Reads at most the first 1 MiB. A PNG gives its IHDR width and height as big-endian values at
// offsets 16 and 20. A JPEG is recognised by its FF D8 start. A TGA is recognised only by its
// extension, with little-endian width and height at offsets 12 and 14. A size that comes out zero
// or negative is refused.
std::optional<std::pair<int, int>> ImageSize(const std::string& path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray d = file.read(1 << 20);
    std::optional<std::pair<int, int>> size;
    if (d.size() >= 24 && d.startsWith("\x89PNG\r\n\x1a\n")) {
        auto be32 = [&](qsizetype i) {
            return static_cast<int>(Byte(d, i) << 24 | Byte(d, i + 1) << 16 | Byte(d, i + 2) << 8 | Byte(d, i + 3));
        };
        size = std::pair{be32(16), be32(20)};
    } else if (d.size() >= 4 && Byte(d, 0) == 0xFF && Byte(d, 1) == 0xD8) {
        size = JpegSize(d);
    } else if (d.size() >= 18 && QString::fromLocal8Bit(path).endsWith(QLatin1String(".tga"), Qt::CaseInsensitive)) {
        size = std::pair{static_cast<int>(Byte(d, 12) | Byte(d, 13) << 8), static_cast<int>(Byte(d, 14) | Byte(d, 15) << 8)};
    }
    if (size && (size->first <= 0 || size->second <= 0)) return std::nullopt;
    return size;
}

// Folders are tried in their given order, and within each folder the extensions are tried as
// listed; the first readable size wins. The texture name is used as a relative path, so
// "base/wall" is looked for as folder/textures/base/wall.tga.
std::optional<std::pair<int, int>> TextureSizes::Find(const std::string& texture) const {
    for (const auto& folder : folders_)
        for (const char* ext : {".tga", ".jpg", ".png"})
            if (auto size = ImageSize(folder + "/textures/" + texture + ext)) return size;
    return std::nullopt;
}

std::int64_t ConvertClassicToValve(const std::vector<std::shared_ptr<velkor::MapFile>>& maps) {
    std::int64_t converted = 0;
    // A brush is inserted only after passing the other tests, so the count covers only distinct
    // classic brushes that have faces.
    std::set<const velkor::Brush*> seen;  // merged maps may share brushes
    ForEachBrushes(maps, [&](velkor::Brushes& brushes) {
        for (const auto& item : brushes) {
            auto* brush = dynamic_cast<velkor::Brush*>(item.get());
            if (!brush || brush->IsValve220() || brush->facesRef().empty() || !seen.insert(brush).second) continue;
            std::vector<velkor::texaxes_t> axes;
            axes.reserve(brush->facesRef().size());
            // Builds one set of axes for each face, in face order, and then replaces the brush's
            // axes.
            for (const velkor::face_t& face : brush->facesRef()) axes.push_back(velkor::brushforms::ValveAxesOfClassic(face));
            brush->axesRef() = std::move(axes);
            ++converted;
        }
    });
    return converted;
}

BrushDefConversion ConvertToBrushDef(const std::vector<std::shared_ptr<velkor::MapFile>>& maps,
                                     const TextureSizes& sizes) {
    BrushDefConversion result;
    // Caches each texture's lookup, including a failed one, so no texture's folders are searched
    // twice.
    std::map<std::string, std::optional<std::pair<int, int>>> found;
    // Returns a reference into the std::map, which stays valid as later textures are added.
    auto sizeOf = [&](const std::string& texture) -> const std::optional<std::pair<int, int>>& {
        auto it = found.find(texture);
        if (it == found.end()) it = found.emplace(texture, sizes.Find(texture)).first;
        return it->second;
    };
    // Only Brush items with faces convert; existing BrushDefs and other items are kept as they
    // are.
    auto convertible = [](const velkor::BrushItem* item) {
        const auto* brush = dynamic_cast<const velkor::Brush*>(item);
        return brush && !brush->facesRef().empty();
    };
    // First every size, so that a missing one leaves all maps as they were.
    ForEachBrushes(maps, [&](velkor::Brushes& brushes) {
        for (const auto& item : brushes) {
            if (!convertible(item.get())) continue;
            for (const velkor::face_t& face : static_cast<const velkor::Brush&>(*item).facesRef())
                if (!sizeOf(face.texdef.texture)) result.missing.push_back(face.texdef.texture);
        }
    });
    if (!result.missing.empty()) {
        // The set sorts the missing names and removes duplicates; the maps are untouched and
        // converted stays 0.
        std::set<std::string> unique(result.missing.begin(), result.missing.end());
        result.missing.assign(unique.begin(), unique.end());
        return result;
    }
    // Keyed by the original item, so a second map holding the same brush gets the same BrushDef.
    std::map<const velkor::BrushItem*, std::shared_ptr<velkor::BrushDef>> made;  // shared brushes convert once
    ForEachBrushes(maps, [&](velkor::Brushes& brushes) {
        bool any = false;
        for (const auto& item : brushes) any |= convertible(item.get());
        if (!any) return;
        // The container is rebuilt in its original order, with each convertible item swapped for
        // its BrushDef.
        std::vector<std::shared_ptr<velkor::BrushItem>> items(brushes.begin(), brushes.end());
        brushes.Clear();
        for (auto& item : items) {
            if (convertible(item.get())) {
                auto& def = made[item.get()];
                if (!def) {
                    const auto& brush = static_cast<const velkor::Brush&>(*item);
                    def = std::make_shared<velkor::BrushDef>();
                    // A Valve 220 face uses its own axes when the brush has axes at that index;
                    // other faces use the classic formula.
                    const bool valve = brush.IsValve220();
                    for (std::size_t i = 0; i < brush.facesRef().size(); ++i) {
                        const velkor::face_t& face = brush.facesRef()[i];
                        // The first pass found every size, so the optional always holds a value
                        // here.
                        const auto size = *sizeOf(face.texdef.texture);
                        def->matricesRef().push_back(
                            valve && i < brush.axesRef().size()
                                ? velkor::brushforms::MatrixOfValve(face, brush.axesRef()[i], size.first, size.second)
                                : velkor::brushforms::MatrixOfClassic(face, size.first, size.second));
                        // The copy keeps the plane points, texture and flags but not the old
                        // texture placement, which the matrix now carries; the plane is then
                        // recomputed from the points.
                        velkor::face_t copy;
                        copy.planepts = face.planepts;
                        copy.texdef.texture = face.texdef.texture;
                        copy.texdef.ContentFlags = face.texdef.ContentFlags;
                        copy.texdef.SurfaceFlags = face.texdef.SurfaceFlags;
                        copy.texdef.LightingFlags = face.texdef.LightingFlags;
                        velkor::PlaneFromPoints(copy);
                        def->facesRef().push_back(std::move(copy));
                    }
                    ++result.converted;
                }
                item = def;
            }
            brushes.AddSilent(item);
        }
    });
    return result;
}

void UnifyBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps, const std::vector<std::string>& mapPaths,
                     const std::function<void(const std::string&)>& status) {
    const BrushFormCounts counts = CountBrushForms(maps);
    const std::int64_t texel = counts.classic + counts.valve;
    // Mixed means a brushDef together with any texel brush, or Valve 220 together with classic; a
    // map set with a single form, or no brushes, is left alone.
    const bool mixed = (counts.brushDef > 0 && texel > 0) || (counts.valve > 0 && counts.classic > 0);
    if (!mixed) return;
    auto n = [](std::int64_t v) { return std::to_string(v); };
    status("Brush forms differ (" + n(counts.classic) + " classic, " + n(counts.valve) + " Valve 220, " +
           n(counts.brushDef) + " brushDef); the map compiler reads one form per file");
    if (counts.brushDef == 0) {
        const std::int64_t converted = ConvertClassicToValve(maps);
        status("Converted " + n(converted) + " classic brushes to Valve 220 texture axes (nothing lost)");
        return;
    }
    // Texel forms into brush primitives, which express every texture placement of theirs; the other way
    // would lose the shears and free axes of brush primitives.
    std::vector<std::string> folders;
    // For /a/maps/x.map, this adds /a and then /a/maps, with duplicates dropped, so /a/textures is
    // searched before /a/maps/textures.
    for (const auto& path : mapPaths) {
        const QFileInfo map(QString::fromLocal8Bit(path));
        for (const QString& folder : {map.absolutePath() + QStringLiteral("/.."), map.absolutePath()}) {
            const std::string f = QDir::cleanPath(folder).toLocal8Bit().toStdString();
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
        }
    }
    const BrushDefConversion result = ConvertToBrushDef(maps, TextureSizes(folders));
    if (!result.missing.empty()) {
        std::string names;
        // Lists at most five names; with 7 missing textures, five names are followed by ", ...",
        // and the count still reads 7.
        for (std::size_t i = 0; i < result.missing.size() && i < 5; ++i) names += (i ? ", " : "") + result.missing[i];
        if (result.missing.size() > 5) names += ", ...";
        throw velkor::Error(0, "Duvra ::: UnifyBrushForms",
                            "Cannot convert classic brushes to brush primitives without the image sizes of " +
                                std::to_string(result.missing.size()) + " textures (" + names +
                                "); put their images under textures/ beside the maps' folder");
    }
    status("Converted " + n(result.converted) + " classic and Valve 220 brushes to brush primitives (nothing lost)");
}

}  // namespace duvra
