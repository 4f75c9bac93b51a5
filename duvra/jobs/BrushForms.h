// Brush forms across the maps of a merge. The map compiler reads one brush form per file: the first brush item
// decides ("brushDef" brush primitives, or classic faces with or without Valve 220 axes) and every later one
// is read in that form; the other form is refused, or read as garbage. Maps of different forms are therefore
// unified before they are merged, always in the direction that loses nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velkor/io/MapFile.h"

namespace duvra {

struct BrushFormCounts {
    std::int64_t classic = 0;   // brushes with classic faces
    std::int64_t valve = 0;     // brushes with Valve 220 axes
    std::int64_t brushDef = 0;  // brush-primitive items that hold faces
};

BrushFormCounts CountBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps);

// Width and height in texels of an image file (TGA, PNG or JPEG), read from its header.
std::optional<std::pair<int, int>> ImageSize(const std::string& path);

// Finds a texture's image ("textures/NAME.tga", ".jpg" or ".png") in the given game folders.
class TextureSizes {
public:
    explicit TextureSizes(std::vector<std::string> gameFolders) : folders_(std::move(gameFolders)) {}
    std::optional<std::pair<int, int>> Find(const std::string& texture) const;
    const std::vector<std::string>& Folders() const noexcept { return folders_; }

private:
    std::vector<std::string> folders_;
};

// Classic faces get the Valve 220 axes that project them exactly as before: lossless, no image sizes needed.
// Returns the number of brushes converted.
std::int64_t ConvertClassicToValve(const std::vector<std::shared_ptr<velkor::MapFile>>& maps);

// Classic and Valve 220 brushes become brush-primitive items with the same texture placement. Texel forms are
// measured in the image's texels and brush primitives in repeats, so this needs every texture's image size;
// when one is missing nothing is converted and the names of those missing are returned instead.
struct BrushDefConversion {
    std::int64_t converted = 0;
    std::vector<std::string> missing;
};
BrushDefConversion ConvertToBrushDef(const std::vector<std::shared_ptr<velkor::MapFile>>& maps,
                                     const TextureSizes& sizes);

// Brings maps that are to be written as one file to one brush form, by the rule above; says each step through
// status ("Brush forms differ (...)", "Converted ..."), nothing when the forms agree. mapPaths are the files the
// maps came from: the textures' images are looked for under textures/ in their folders and the folders above.
// Raises, leaving the maps as they were, when brush primitives are needed and an image size is missing.
void UnifyBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps, const std::vector<std::string>& mapPaths,
                     const std::function<void(const std::string&)>& status);

}  // namespace duvra
