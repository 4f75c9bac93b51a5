// duvra-cli plan: a map, or the merged entries of a project as the conversion will place them, drawn from above,
// the front or the side into a PNG or an SVG.
#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "Commands.h"
#include "ProgressBar.h"
#include "duvra/project/DuvraFile.h"
#include "duvra/project/File.h"
#include "duvra/project/Files.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {

std::optional<int> LoadInto(velkor::MapFile& map, const std::string& path) {
    try {
        ProgressBar bar("loading");
        ShowLoadProgress(map, bar);
        map.LoadFile(path);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + path);
    }
    return std::nullopt;
}

// The entry as the conversion leaves it, before the merge: turned, then mirrored, then team-converted (the
// flags change colour); textures and models are not swapped, as the plan does not show them.
std::optional<int> TransformAsEntry(velkor::MapFile& map, const File& entry) {
    auto tools = velkor::CreateMirrorTools();
    try {
        if (entry.RotateMap())
            tools->RotateMap(map, static_cast<velkor::AxisConstants>(entry.RotateAxis()), entry.RotateDegrees(),
                             entry.RotateLockTextures(), entry.RotateOrigin());
        if (entry.FlipMap())
            tools->FlipMap(map, static_cast<velkor::AxisConstants>(entry.FlipAxis()), entry.FlipLockTextures(),
                           entry.FlipOrigin());
        // Swapped names change no shape: the plan is drawn without the lists, which it does not read.
        velkor::ConversionProperties cp = ConversionPropertiesOf(entry);
        cp.SwapTextures = false;
        cp.SwapModels = false;
        tools->CTFConversion(map, cp);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot transform " + entry.Filename());
    }
    return std::nullopt;
}

bool IsProject(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".dvr";
}

}  // namespace

int Plan(const PlanOptions& o) {
    if (const auto refused = RefuseUnwritable(o.out)) return *refused;
    std::vector<plan::PlanShapes> shapes;
    if (IsProject(o.in)) {
        DuvraFile project;
        if (const auto failed = OpenProject(project, o.in)) return *failed;
        // As convert refuses it: a picture of nothing says nothing.
        if (project.Files()->count() == 0) {
            std::cout << "Nothing to do..." << std::endl;
            return ReportFailure("the project lists no map files");
        }
        const std::filesystem::path folder = std::filesystem::absolute(o.in).parent_path();
        std::vector<std::string> paths;
        for (const auto& entry : *project.Files()) {
            std::string path = entry->Filename();
            // Relative paths in a project are relative to the project's folder, as convert reads them.
            if (!path.empty() && !std::filesystem::path(path).is_absolute())
                path = (folder / path).lexically_normal().string();
            paths.push_back(path);
        }
        // The picture must not replace a map it draws.
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (SameFile(paths[i], o.out))
                return ReportFailure("--out " + o.out + " is also map " + std::to_string(i + 1) +
                                     " of the project; the plan would replace it");
        std::size_t index = 0;
        int layer = 0;
        for (const auto& entry : *project.Files()) {
            const std::string& path = paths[index++];
            auto map = NewMap(o);
            if (const auto failed = LoadInto(*map, path)) return *failed;
            if (const auto failed = TransformAsEntry(*map, *entry)) return *failed;
            shapes.push_back(plan::ShapesOf(*map->Entities(), o.view, layer++));
        }
    } else {
        auto map = NewMap(o);
        if (const auto failed = LoadInto(*map, o.in)) return *failed;
        shapes.push_back(plan::ShapesOf(*map->Entities(), o.view, 0));
    }

    const auto drawsNothing = [](const plan::PlanShapes& map) {
        return map.brushFaces.empty() && map.patches.empty() && map.marks.empty();
    };
    if (std::all_of(shapes.begin(), shapes.end(), drawsNothing))
        return ReportFailure("nothing to draw: " + o.in + " holds no brush, patch or entity with an origin");

    std::string bytes;
    if (o.svg) {
        bytes = plan::DrawSvg(shapes, o.width);
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!plan::DrawImage(shapes, o.width).save(&buffer, "PNG"))
            return ReportFailure("cannot encode the plan as PNG");
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    }
    try {
        velkor::AtomicFileWriter writer;
        writer.Open(o.out);
        writer.Write(bytes);
        writer.Commit();
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save " + o.out);
    }
    return kExitOk;
}

}  // namespace duvra::cli
