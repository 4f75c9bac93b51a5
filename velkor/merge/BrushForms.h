// Brush forms across maps that are to be written as one file. The map compiler reads one brush form per file:
// the first brush item decides ("brushDef" brush primitives, or classic faces with or without Valve 220 axes)
// and every later one is read in that form; the other form is refused, or read as garbage. Maps of different
// forms are therefore unified, always in the direction that loses nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velkor/Export.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"

namespace velkor {

// An image's width and height in texels.
struct TextureSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TextureSize&, const TextureSize&) = default;
};
// The image size of a texture by its name as the map writes it ("base_wall/redmet"); none when unknown. Where
// images are found is the caller's business: the library reads no files for it.
using TextureSizeLookup = std::function<std::optional<TextureSize>(const std::string& texture)>;

struct BrushFormCounts {
    std::int64_t classic = 0;   // brushes with classic faces
    std::int64_t valve = 0;     // brushes with Valve 220 axes
    std::int64_t brushDef = 0;  // brush-primitive items that hold faces
    friend bool operator==(const BrushFormCounts&, const BrushFormCounts&) = default;
};

VELKOR_API BrushFormCounts CountBrushForms(const std::vector<std::shared_ptr<MapFile>>& maps);

// Classic faces get the Valve 220 axes that project them exactly as before: lossless, no image sizes needed.
// Returns the number of brushes converted; a brush that several maps share converts once.
VELKOR_API std::int64_t ConvertClassicToValve(const std::vector<std::shared_ptr<MapFile>>& maps);

// Classic and Valve 220 brushes become brush-primitive items with the same texture placement. Texel forms are
// measured in the image's texels and brush primitives in repeats, so this needs every texture's image size;
// when one is missing nothing is converted and the names of those missing are returned instead, sorted, each
// once.
struct BrushDefConversion {
    std::int64_t converted = 0;
    std::vector<std::string> missing;
};
VELKOR_API BrushDefConversion ConvertToBrushDef(const std::vector<std::shared_ptr<MapFile>>& maps,
                                                const TextureSizeLookup& sizes);

// Raised when brush primitives meet texel forms and image sizes are missing; the maps are left as they were.
class VELKOR_API MissingTextureSizes : public Error {
public:
    explicit MissingTextureSizes(std::vector<std::string> textures);
    // The textures without a size, sorted, each once.
    const std::vector<std::string>& Textures() const noexcept { return textures_; }

private:
    std::vector<std::string> textures_;
};

// Brings the maps to one brush form by the rule above and returns the steps it took, each also passed to status
// as it happens: "Brush forms differ (...)", then "Converted ..."; none when the forms agree. Raises
// MissingTextureSizes (after the first step) when brush primitives are needed and a size is missing.
VELKOR_API std::vector<std::string> UnifyBrushForms(const std::vector<std::shared_ptr<MapFile>>& maps,
                                                    const TextureSizeLookup& sizes,
                                                    const std::function<void(const std::string&)>& status = {});

}  // namespace velkor
