/*
 * Reads image dimensions from the start of a file: PNG and JPEG are recognised by their
 * signatures, TGA by its extension. Textures are looked up under "textures/" in a list of folders
 * derived from map paths. Lookup wraps Find for velkor's UnifyBrushForms, and a
 * MissingTextureSizes thrown there becomes the program's Error, naming up to five textures.
 */
#include "duvra/jobs/ImageSizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "velkor/model/Error.h"

namespace duvra {

namespace {

unsigned Byte(const QByteArray& data, qsizetype i) { return static_cast<unsigned char>(data[i]); }

// Walks JPEG segments from offset 2, just past FF D8. Each segment is FF, a marker and a
// big-endian length that counts itself but not those two bytes, hence i += 2 + length. In a frame
// header, FF C0 00 11 08 01 E0 02 80 gives height 0x01E0 = 480 and width 0x0280 = 640. The loop
// bound keeps i + 8 in range; a byte other than FF or a length under 2 ends the walk with no size.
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
        if (length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> ImageSize(const std::string& path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Only the first MiB is read, so a JPEG whose frame header lies beyond it gives no size.
    const QByteArray d = file.read(1 << 20);
    std::optional<std::pair<int, int>> size;
    // After the 8-byte signature come the IHDR chunk's 4-byte length and its type, so the
    // big-endian width sits at 16 and the height at 20.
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
    // A zero or negative dimension (a PNG value above 2^31 turns negative in be32) is reported as
    // no size.
    if (size && (size->first <= 0 || size->second <= 0)) return std::nullopt;
    return size;
}

TextureSizes TextureSizes::Beside(const std::vector<std::string>& mapPaths) {
    std::vector<std::string> folders;
    for (const auto& path : mapPaths) {
        const QFileInfo map(QString::fromLocal8Bit(path));
        // The parent folder is listed before the map's own, and duplicates are skipped:
        // /g/maps/a.map and /g/maps/b.map give /g and /g/maps once each.
        for (const QString& folder : {map.absolutePath() + QStringLiteral("/.."), map.absolutePath()}) {
            const std::string f = QDir::cleanPath(folder).toLocal8Bit().toStdString();
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
        }
    }
    return TextureSizes(std::move(folders));
}

std::optional<std::pair<int, int>> TextureSizes::Find(const std::string& texture) const {
    // Folder order wins over extension order: a .png in an earlier folder beats a .tga in a later
    // one; within one folder .tga comes before .jpg and .jpg before .png.
    for (const auto& folder : folders_)
        for (const char* ext : {".tga", ".jpg", ".png"})
            if (auto size = ImageSize(folder + "/textures/" + texture + ext)) return size;
    return std::nullopt;
}

velkor::TextureSizeLookup TextureSizes::Lookup() const {
    // The lambda holds its own copy of the folders, so it stays usable after this object is gone.
    return [sizes = *this](const std::string& texture) -> std::optional<velkor::TextureSize> {
        const auto size = sizes.Find(texture);
        if (!size) return std::nullopt;
        return velkor::TextureSize{size->first, size->second};
    };
}

void RaiseMissingImages(const velkor::MissingTextureSizes& missing) {
    const auto& textures = missing.Textures();
    std::string names;
    // Up to five names are listed, followed by ", ..." when there are more, while the count still
    // gives the full number.
    for (std::size_t i = 0; i < textures.size() && i < 5; ++i) names += (i ? ", " : "") + textures[i];
    if (textures.size() > 5) names += ", ...";
    throw velkor::Error(0, "Duvra ::: UnifyBrushForms",
                        "Cannot convert classic brushes to brush primitives without the image sizes of " +
                            std::to_string(textures.size()) + " textures (" + names +
                            "); put their images under textures/ beside the maps' folder");
}

void UnifyBrushForms(const std::vector<std::shared_ptr<velkor::MapFile>>& maps, const std::vector<std::string>& mapPaths,
                     const std::function<void(const std::string&)>& status) {
    try {
        velkor::UnifyBrushForms(maps, TextureSizes::Beside(mapPaths).Lookup(), status);
    } catch (const velkor::MissingTextureSizes& missing) {
        RaiseMissingImages(missing);
    }
}

}  // namespace duvra
