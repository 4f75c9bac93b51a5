/*
 * Builds small maps in memory for the conversion tests, reads entity keys back as ordered pairs,
 * and renders a whole map as text so that two states of a map compare as plain strings. AddEntity,
 * AddBrush and AddPatch append to the map's own collections and return the new item, so a test can
 * inspect that item after a conversion. Conversion owns one map and one MirrorTools. Its
 * constructor installs the Notification callback, which stores each notice before handing it to
 * onNotice, and Changes filters that record.
 */
#include "CTFTestSupport.h"

#include <sstream>

namespace ctftest {

using namespace velkor;

// The kind prints as its integer value and a percent of -1 prints as -1%, so gtest failure
// messages show every field of a notice.
std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{nt " << static_cast<int>(n.nt) << ", \"" << n.text << "\", " << n.percent << "%}";
}

std::shared_ptr<Entity> AddEntity(MapFile& map, const KeyList& keys) {
    auto entity = map.Entities()->Add();
    for (const auto& [name, value] : keys) entity->Keys()->Add(name, value);
    return entity;
}

KeyList KeysOf(const Entity& entity) {
    KeyList keys;
    // An entity without keys gives an empty list; otherwise the pairs follow the stored order,
    // which every key comparison relies on.
    if (const auto* all = entity.KeysIfAny())
        for (const auto& key : *all) keys.emplace_back(key->Name(), key->Value());
    return keys;
}

std::shared_ptr<Brush> AddBrush(Entity& entity, const std::vector<std::string>& textures) {
    auto brush = entity.Brushes()->AddBrush();
    std::vector<face_t> faces;
    // n starts at 1 and rises with each face, so every face gets different numbers. After the loop
    // n is one more than the face count, so two textures give bounds of -3 to 3 and no textures
    // give -1 to 1.
    double n = 1;
    for (const auto& texture : textures) {
        face_t face;
        face.planepts = {{n, 0, 64}, {0, n, 64}, {64, 0, n}};
        face.texdef = texdef_t{texture, n, -n, 15 * n, 0.5, -0.25, 1, 2, 3};
        face.plane = plane_t{{0, 0, 1}, 64 + n, 2};
        faces.push_back(face);
        ++n;
    }
    brush->faces(std::move(faces));
    brush->mins({-n, -n, -n});
    brush->maxs({n, n, n});
    return brush;
}

std::shared_ptr<PatchDef2> AddPatch(Entity& entity, const std::string& texture) {
    auto patch = entity.Brushes()->AddPatchDef2();
    patch->texture(texture);
    patch->width(3);
    patch->height(3);
    std::vector<face_t> rows(3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Each face_t holds one row of three points: row 2, column 1 gives the point (64, 128,
            // 8) and the (s, t) pair (0.5, 1).
            rows[static_cast<std::size_t>(r)].planepts.push_back({64.0 * c, 64.0 * r, 8});
            rows[static_cast<std::size_t>(r)].st.push_back({0.5 * c, 0.5 * r});
        }
    }
    patch->faces(std::move(rows));
    return patch;
}

std::string Snapshot(MapFile& map) {
    std::ostringstream out;
    for (const auto& entity : *map.Entities()) {
        out << "{\n";
        // KeysOf is used here, so an entity with no keys prints only its braces.
        for (const auto& [name, value] : KeysOf(*entity)) out << '"' << name << "\" \"" << value << "\"\n";
        if (const auto* brushes = entity->BrushesIfAny()) {
            for (const auto& item : *brushes) {
                // Brushes are tried before patches. Any other item prints only as brushDef, so a
                // change inside such an item never shows in a snapshot.
                if (const auto* brush = dynamic_cast<const Brush*>(item.get())) {
                    out << "brush " << brush->mins() << ' ' << brush->maxs() << '\n';
                    for (const auto& face : brush->faces()) out << "  " << face << '\n';
                } else if (const auto* patch = dynamic_cast<const PatchDef2*>(item.get())) {
                    out << "patch " << patch->texture() << '\n';
                    for (const auto& row : patch->facesRef()) out << "  " << row << '\n';
                } else {
                    out << "brushDef\n";
                }
            }
        }
        out << "}\n";
    }
    return out.str();
}

ConversionProperties AllSwitches(bool on) {
    ConversionProperties cp;
    cp.SwapModels = cp.SwapTextures = cp.AdjustTeamItems = cp.AdjustSpawnFlags = cp.AdjustRedBlueLighting =
        cp.Adjust3WAllianceSpawnFlags = cp.AdjustRedBlueMessage = cp.HonorDuvraKeyValue = on;
    if (on) cp.Textures = cp.Models = SubstitutionTable(1);
    return cp;
}

Conversion::Conversion() {
    tools.ProgressInterval(0);
    tools.Notification = [this](const std::string& changed, std::uint8_t percent, NotificationType nt, bool& abort) {
        notices.push_back({nt, changed, percent});
        // The notice is stored before the handler runs, so the handler can inspect or snapshot the
        // record. Whatever the handler writes to abort goes back to MirrorTools through the
        // reference.
        if (onNotice) onNotice(notices.back(), abort);
    };
}

std::vector<Notice> Conversion::Changes() const {
    std::vector<Notice> changes;
    for (const auto& n : notices)
        if (n.nt != ntProgressOnly) changes.push_back(n);
    return changes;
}

}  // namespace ctftest
