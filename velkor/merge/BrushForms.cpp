/*
 * Brings maps written as one file to a single brush form. CountBrushForms tallies classic, Valve
 * 220 and face-holding brushDef items, and UnifyBrushForms uses those counts to decide whether the
 * forms are mixed and which conversion to run. ConvertClassicToValve fills in axes on classic
 * brushes in place. ConvertToBrushDef first checks every texture size and only then swaps texel
 * brushes for brushDef items in each brush list. Both conversions remember the brushes they have
 * handled, so a brush shared by several maps converts once.
 */
#include "velkor/merge/BrushForms.h"

#include <map>
#include <set>

#include "velkor/model/MessageTable.h"
#include "velkor/transforms/BrushFormMath.h"

namespace velkor {

namespace {

// Walks every brush list of every entity for which BrushesIfAny gives one; null maps are skipped.
template <class Visit>
void ForEachBrushes(const std::vector<std::shared_ptr<MapFile>>& maps, Visit visit) {
    for (const auto& map : maps) {
        if (!map) continue;
        for (const auto& entity : *map->Entities())
            if (entity->BrushesIfAny()) visit(*entity->Brushes());
    }
}

// True only for a Brush (classic or Valve 220) with at least one face; brushDef items and empty
// brushes are left to stand as they are.
bool HoldsTexelFaces(const BrushItem* item) {
    const auto* brush = dynamic_cast<const Brush*>(item);
    return brush && !brush->Store().empty();
}

// Lists at most five names: for seven textures a to g the text reads "a, b, c, d, e, ..." with the
// count 7.
std::string MissingText(const std::vector<std::string>& textures) {
    std::string names;
    for (std::size_t i = 0; i < textures.size() && i < 5; ++i) names += (i ? ", " : "") + textures[i];
    if (textures.size() > 5) names += ", ...";
    return messages::LibraryMessages().Format(messages::msgMissingTextureSizes,
                                              {std::to_string(textures.size()), names});
}

}  // namespace

// MissingText reads the parameter before textures_ is initialized from it by the move, so the
// message still sees every name.
MissingTextureSizes::MissingTextureSizes(std::vector<std::string> textures)
    : Error(messages::ErrorBase + messages::msgMissingTextureSizes,
            messages::LibraryMessages().Title() + ": UnifyBrushForms", MissingText(textures)),
      textures_(std::move(textures)) {}

// Empty brushes and brushDef items without faces are not counted, so they never make the forms
// look mixed.
BrushFormCounts CountBrushForms(const std::vector<std::shared_ptr<MapFile>>& maps) {
    BrushFormCounts counts;
    ForEachBrushes(maps, [&](Brushes& brushes) {
        for (const auto& item : brushes) {
            if (const auto* brush = dynamic_cast<const Brush*>(item.get())) {
                if (brush->Store().empty()) continue;
                ++(brush->IsValve220() ? counts.valve : counts.classic);
            } else if (const auto* def = dynamic_cast<const BrushDef*>(item.get())) {
                if (!def->facesRef().empty()) ++counts.brushDef;
            }
        }
    });
    return counts;
}

std::int64_t ConvertClassicToValve(const std::vector<std::shared_ptr<MapFile>>& maps) {
    std::int64_t converted = 0;
    std::set<const Brush*> seen;  // merged maps may share brushes
    ForEachBrushes(maps, [&](Brushes& brushes) {
        for (const auto& item : brushes) {
            auto* brush = dynamic_cast<Brush*>(item.get());
            // Also skips a brush whose insert into seen fails, that is, one already met through
            // another map.
            if (!brush || brush->IsValve220() || brush->Store().empty() || !seen.insert(brush).second) continue;
            std::vector<texaxes_t> axes;
            axes.reserve(brush->Store().size());
            // One axes entry per face, in face order, so axes index i belongs to face i, which
            // ConvertToBrushDef relies on.
            for (const face_t& face : brush->faces()) axes.push_back(brushforms::ValveAxesOfClassic(face));
            brush->axesRef() = std::move(axes);
            ++converted;
        }
    });
    return converted;
}

BrushDefConversion ConvertToBrushDef(const std::vector<std::shared_ptr<MapFile>>& maps,
                                     const TextureSizeLookup& sizes) {
    BrushDefConversion result;
    std::map<std::string, std::optional<TextureSize>> found;
    // Caches every lookup, failures included, so sizes runs at most once per name; a null lookup
    // or a width or height of zero or less counts as missing.
    auto sizeOf = [&](const std::string& texture) -> const std::optional<TextureSize>& {
        auto it = found.find(texture);
        if (it == found.end()) {
            std::optional<TextureSize> size = sizes ? sizes(texture) : std::nullopt;
            if (size && (size->Width <= 0 || size->Height <= 0)) size.reset();
            it = found.emplace(texture, size).first;
        }
        return it->second;
    };
    // First every size, so that a missing one leaves all maps as they were.
    std::set<std::string> missing;
    ForEachBrushes(maps, [&](Brushes& brushes) {
        for (const auto& item : brushes) {
            if (!HoldsTexelFaces(item.get())) continue;
            const FaceStore& faces = static_cast<const Brush&>(*item).Store();
            for (std::size_t i = 0; i < faces.size(); ++i)
                if (!sizeOf(faces.TextureName(i))) missing.insert(faces.TextureName(i));
        }
    });
    // Returns before any list is touched, with converted still 0.
    if (!missing.empty()) {
        result.missing.assign(missing.begin(), missing.end());
        return result;
    }
    // Keyed by the original item, so a brush shared by two maps' lists becomes the same BrushDef
    // in both and counts once.
    std::map<const BrushItem*, std::shared_ptr<BrushDef>> made;  // shared brushes convert once
    ForEachBrushes(maps, [&](Brushes& brushes) {
        bool any = false;
        // Lists without texel brushes are neither cleared nor rebuilt.
        for (const auto& item : brushes) any |= HoldsTexelFaces(item.get());
        if (!any) return;
        // Items are copied out, the list cleared, then each re-added in the same order, so list
        // order survives the swap.
        std::vector<std::shared_ptr<BrushItem>> items(brushes.begin(), brushes.end());
        brushes.Clear();
        for (auto& item : items) {
            if (HoldsTexelFaces(item.get())) {
                auto& def = made[item.get()];
                if (!def) {
                    const auto& brush = static_cast<const Brush&>(*item);
                    def = std::make_shared<BrushDef>();
                    const bool valve = brush.IsValve220();
                    const std::vector<face_t> faces = brush.faces();
                    for (std::size_t i = 0; i < faces.size(); ++i) {
                        const face_t& face = faces[i];
                        const TextureSize size = *sizeOf(face.texdef.texture);
                        // Valve axes are used only if the brush is Valve 220 and has an entry for
                        // face i; a Valve brush with six faces but four axes gets classic matrices
                        // for faces 4 and 5.
                        def->matricesRef().push_back(
                            valve && i < brush.axesRef().size()
                                ? brushforms::MatrixOfValve(face, brush.axesRef()[i], size.Width, size.Height)
                                : brushforms::MatrixOfClassic(face, size.Width, size.Height));
                        // Only plane points, texture name and the three flag sets carry over; the
                        // placement now lives in the matrix pushed above.
                        face_t copy;
                        copy.planepts = face.planepts;
                        copy.texdef.texture = face.texdef.texture;
                        copy.texdef.ContentFlags = face.texdef.ContentFlags;
                        copy.texdef.SurfaceFlags = face.texdef.SurfaceFlags;
                        copy.texdef.LightingFlags = face.texdef.LightingFlags;
                        PlaneFromPoints(copy);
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

std::vector<std::string> UnifyBrushForms(const std::vector<std::shared_ptr<MapFile>>& maps,
                                         const TextureSizeLookup& sizes,
                                         const std::function<void(const std::string&)>& status) {
    std::vector<std::string> steps;
    // Records each step and forwards it to status, if one is set, as it happens.
    auto step = [&](std::string text) {
        steps.push_back(std::move(text));
        if (status) status(steps.back());
    };
    const BrushFormCounts counts = CountBrushForms(maps);
    const std::int64_t texel = counts.classic + counts.valve;
    // For example, 3 classic and 2 brushDef are mixed, while 5 classic alone or 4 brushDef alone
    // are not.
    const bool mixed = (counts.brushDef > 0 && texel > 0) || (counts.valve > 0 && counts.classic > 0);
    if (!mixed) return steps;
    auto n = [](std::int64_t v) { return std::to_string(v); };
    step("Brush forms differ (" + n(counts.classic) + " classic, " + n(counts.valve) + " Valve 220, " +
         n(counts.brushDef) + " brushDef); the map compiler reads one form per file");
    // With no brushDef, mixed means classic and Valve 220 both occur, so classic to Valve 220
    // suffices and needs no image sizes.
    if (counts.brushDef == 0) {
        const std::int64_t converted = ConvertClassicToValve(maps);
        step("Converted " + n(converted) + " classic brushes to Valve 220 texture axes (nothing lost)");
        return steps;
    }
    // Texel forms into brush primitives, which express every texture placement of theirs; the other way
    // would lose the shears and free axes of brush primitives.
    BrushDefConversion result = ConvertToBrushDef(maps, sizes);
    // Thrown after the first step was reported; ConvertToBrushDef changed nothing when it found
    // sizes missing.
    if (!result.missing.empty()) throw MissingTextureSizes(std::move(result.missing));
    step("Converted " + n(result.converted) + " classic and Valve 220 brushes to brush primitives (nothing lost)");
    return steps;
}

}  // namespace velkor
