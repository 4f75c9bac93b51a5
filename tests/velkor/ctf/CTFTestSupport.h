// Small maps built in memory, a recorder of Notification, and a text snapshot of a map for comparisons.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace ctftest {

using KeyList = std::vector<std::pair<std::string, std::string>>;

struct Notice {
    velkor::NotificationType nt;
    std::string text;
    int percent = -1;  // -1: not compared
    friend bool operator==(const Notice& a, const Notice& b) {
        return a.nt == b.nt && a.text == b.text && (a.percent == -1 || b.percent == -1 || a.percent == b.percent);
    }
};
std::ostream& operator<<(std::ostream& os, const Notice& n);

std::shared_ptr<velkor::Entity> AddEntity(velkor::MapFile& map, const KeyList& keys);
KeyList KeysOf(const velkor::Entity& entity);
// A brush whose faces carry the given texture names and otherwise distinct numbers.
std::shared_ptr<velkor::Brush> AddBrush(velkor::Entity& entity, const std::vector<std::string>& textures);
// A 3 x 3 patch with points and (s, t) pairs.
std::shared_ptr<velkor::PatchDef2> AddPatch(velkor::Entity& entity, const std::string& texture);
// Every key, face and patch of the map, in order, as text.
std::string Snapshot(velkor::MapFile& map);

// Every switch on or off; switched on, both tables hold the one empty row of a list without pairs.
velkor::ConversionProperties AllSwitches(bool on);

// One map and one MirrorTools without progress ticks, recording every notice.
struct Conversion {
    std::shared_ptr<velkor::MapFile> map = velkor::CreateMapFile();
    velkor::MirrorTools tools;
    std::vector<Notice> notices;
    // Called after a notice is recorded, with the event's Abort argument.
    std::function<void(const Notice&, bool& abort)> onNotice;

    Conversion();
    void Run(const velkor::ConversionProperties& cp) { tools.CTFConversion(*map, cp); }
    // The notices other than progress-only ones.
    std::vector<Notice> Changes() const;
};

}  // namespace ctftest
