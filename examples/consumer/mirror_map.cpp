// mirror-map IN OUT: mirrors IN on the x axis with texture lock and saves it as OUT.
#include <iostream>

#include <velkor/Version.h>
#include <velkor/io/MapFile.h>
#include <velkor/model/Error.h>
#include <velkor/operations/MirrorTools.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mirror-map IN OUT\n";
        return 2;
    }
    try {
        auto map = velkor::CreateMapFile();
        map->LoadFile(argv[1]);
        auto tools = velkor::CreateMirrorTools();
        tools->FlipMap(*map, velkor::xAxis, true, velkor::vec3_t{0, 0, 0});
        map->SaveFile(argv[2]);
        std::cout << "mirrored " << map->Entities()->Count() << " entities with " << velkor::version::Title << ' '
                  << velkor::version::Major << '.' << velkor::version::Minor << '\n';
        return 0;
    } catch (const velkor::Error& e) {
        std::cerr << e << '\n';
        return 1;
    }
}
