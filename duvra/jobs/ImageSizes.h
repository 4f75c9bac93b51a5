// Where the program finds the image sizes that a merge of brush forms needs, and the brush-form unification
// of maps read from files (velkor::UnifyBrushForms) with the images looked for beside them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velkor/io/MapFile.h"
#include "velkor/merge/BrushForms.h"

namespace duvra {

// Width and height in texels of an image file (TGA, PNG or JPEG), read from its header.
std::optional<std::pair<int, int>> ImageSize(const std::string& path);

// Finds a texture's image ("textures/NAME.tga", ".jpg" or ".png") in the given game folders.
class TextureSizes {
public:
    explicit TextureSizes(std::vector<std::string> gameFolders) : folders_(std::move(gameFolders)) {}
    // The game folders of maps read from these files: the folder above each map's folder (a game folder with
    // maps/ and textures/), then the map's own.
    static TextureSizes Beside(const std::vector<std::string>& mapPaths);

    std::optional<std::pair<int, int>> Find(const std::string& texture) const;
    const std::vector<std::string>& Folders() const noexcept { return folders_; }
    // Find, as the library asks for it.
    velkor::TextureSizeLookup Lookup() const;

private:
    std::vector<std::string> folders_;
};

// The program's error for images it did not find: what is missing, and where to put the images.
[[noreturn]] void RaiseMissingImages(const velkor::MissingTextureSizes& missing);

// Brings maps that are to be written as one file to one brush form (velkor::UnifyBrushForms), the images looked
// for beside the files the maps came from (mapPaths); says each step through status. Raises, leaving the maps as
// they were, when brush primitives are needed and an image size is missing.
void UnifyBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps, const std::vector<std::string>& mapPaths,
                     const std::function<void(const std::string&)>& status);

}  // namespace duvra
