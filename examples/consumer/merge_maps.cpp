// merge-maps OUT IN...: merges the maps IN, in their order, into one and saves it as OUT: one world entity, the
// other entities after it, link names and teams of later maps renamed where they would clash. Prints what was
// renamed and what the merged map crosses of the game's and the map compiler's limits.
#include <iostream>
#include <memory>
#include <vector>

#include <velkor/io/MapFile.h>
#include <velkor/merge/MapMerge.h>
#include <velkor/model/Error.h>

namespace {

const char* LimitName(velkor::MergeFindings::Limit limit) {
    switch (limit) {
        case velkor::MergeFindings::Limit::Locations: return "target_location entities";
        case velkor::MergeFindings::Limit::GameEntities: return "entities the game keeps";
        case velkor::MergeFindings::Limit::Brushes: return "brushes";
        case velkor::MergeFindings::Limit::BrushSides: return "brush sides";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: merge-maps OUT IN...\n";
        return 2;
    }
    try {
        std::vector<std::shared_ptr<velkor::MapFile>> maps;
        for (int i = 2; i < argc; ++i) {
            auto map = velkor::CreateMapFile();
            map->ExtendedReading(true);  // the editors' brush forms too
            map->LoadFile(argv[i]);
            maps.push_back(map);
        }
        // No image sizes: maps that mix brush primitives with other forms are refused with the textures named.
        const velkor::MergeResult merged = velkor::MergeMaps(maps);
        merged.Map->SaveFile(argv[1]);

        for (const auto& step : merged.BrushFormSteps) std::cout << step << '\n';
        for (const auto& key : merged.RenamedKeys)
            std::cout << "map " << key.Entry << ": " << key.Key << " \"" << key.From << "\" -> \"" << key.To << "\"\n";
        for (const auto& limit : merged.Findings.LimitsCrossed)
            std::cout << "warning: " << limit.Count << ' ' << LimitName(limit.What) << ", at most " << limit.Maximum
                      << '\n';
        std::cout << "merged " << maps.size() << " maps into " << merged.Map->Entities()->Count() << " entities with "
                  << merged.Map->TotalBrushCount() << " brush items\n";
        return 0;
    } catch (const velkor::Error& e) {
        std::cerr << e << '\n';
        return 1;
    }
}
