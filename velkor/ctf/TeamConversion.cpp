// The team conversion's frame and its entity rules. The substitution passes are in SubstitutionPasses.cpp.
#include "velkor/ctf/detail/TeamConversion.h"

#include <string_view>

#include "velkor/ctf/detail/TeamRules.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/model/MessageTable.h"

namespace velkor::teamrules {

namespace {

// Compares the classname with a lower-case name without making a lower-cased copy.
bool ClassIs(const Entity& entity, std::string_view lowerName) {
    const auto key = entity.FindKey("classname");
    return key && text::EqualsIgnoreCase(key->Value(), lowerName);
}
}  // namespace

void TeamConversion::Run(MapFile& map) {
    const auto entities = map.Entities();
    const std::int64_t entityCount = entities->Count();
    const std::int64_t brushCount = map.TotalBrushCount();
    // One item per entity for the rules and for each pass, and one per brush item for the texture pass.
    std::int64_t total = 3 * entityCount + brushCount;
    host_.CountItems(total);

    // By position: a client's handler may change the collection while we work.
    for (std::int32_t i = 1; i <= entities->Count(); ++i) {
        const std::shared_ptr<Entity> entity = entities->Item(i);
        ApplyEntityRules(*entity);
        host_.ItemDone();
    }

    if (cp_.SwapModels)
        SwapModelsPass(*entities);
    else
        host_.CountItems(total -= entityCount);
    if (cp_.SwapTextures)
        SwapTexturesPass(*entities);
    else
        host_.CountItems(total -= entityCount + brushCount);

    host_.Tell(NoticeKind::ProgressOnly, "");
    host_.CheckPoint();  // a handler of the final notice can still abort
}

void TeamConversion::ApplyEntityRules(Entity& entity) {
    if (cp_.Adjust3WAllianceSpawnFlags) Apply3WAllianceFlags(entity);
    if (cp_.AdjustSpawnFlags) SwapItemSpawnFlags(entity);
    if (cp_.AdjustRedBlueLighting) SwapLightColor(entity);
    if (cp_.AdjustTeamItems) SwapTeamItem(entity);
    if (cp_.AdjustRedBlueMessage) SwapMessageColors(entity);
    // Last, so that an author's override wins over every automatic change of its key.
    if (cp_.HonorDuvraKeyValue) ApplyOverrideKeys(entity);
}

void TeamConversion::Tell(NoticeKind kind, std::int32_t message, const std::vector<std::string>& args) {
    host_.Tell(kind, messages::LibraryMessages().Format(message, args));
}

void TeamConversion::Apply3WAllianceFlags(Entity& entity) {
    if (!ClassIs(entity, "target_location")) return;
    // The two markings are independent: a bad value in one leaves the other to be handled.
    std::int16_t old = 0;
    if (const auto key = entity.FindKey("spawnflags"); key && ReadWholeNumber(key->Value(), old)) {
        const std::int32_t swapped = SwapAllianceSpawnFlagValue(old);
        if (swapped != old) {
            Tell(NoticeKind::ChangedSpawnFlag, msgChangedSpawnFlag,
                 {entity.Classname(), WholeNumberText(old), WholeNumberText(swapped)});
            key->Value(WholeNumberText(swapped));
        }
    }
    if (const auto key = entity.FindKey("count"); key && ReadWholeNumber(key->Value(), old)) {
        const std::int32_t swapped = SwapThreewaveCountValue(old);
        if (swapped != old) {
            Tell(NoticeKind::ChangedValue, msgChangedValue,
                 {entity.Classname(), "count", WholeNumberText(old), WholeNumberText(swapped)});
            key->Value(WholeNumberText(swapped));
        }
    }
}

void TeamConversion::SwapItemSpawnFlags(Entity& entity) {
    const auto classname = entity.FindKey("classname");
    if (!classname) return;
    const std::string& c = classname->Value();
    if (text::EqualsIgnoreCase(c, "item_guard") || text::EqualsIgnoreCase(c, "item_doubler") ||
        text::EqualsIgnoreCase(c, "item_ammoregen") || text::EqualsIgnoreCase(c, "item_scout"))
        SwapPowerupFlags(entity);
    else if (text::EqualsIgnoreCase(c, "target_print"))
        SwapTargetPrintFlags(entity);
}

void TeamConversion::SwapPowerupFlags(Entity& entity) {
    const auto key = entity.FindKey("spawnflags");
    std::int16_t old = 0;
    if (!key || !ReadWholeNumber(key->Value(), old)) return;
    const std::int32_t swapped = SwapPowerupFlagValue(old);
    if (swapped != old)
        Tell(NoticeKind::ChangedSpawnFlag, msgChangedSpawnFlag,
             {entity.Classname(), WholeNumberText(old), WholeNumberText(swapped)});
    key->Value(WholeNumberText(swapped));  // written back also unchanged, in its plain form
}

void TeamConversion::SwapTargetPrintFlags(Entity& entity) {
    const auto key = entity.FindKey("spawnflags");
    std::int16_t old = 0;
    if (!key || !ReadWholeNumber(key->Value(), old)) return;
    const std::int32_t swapped = SwapTargetPrintFlagValue(old);
    if (swapped == old) return;
    Tell(NoticeKind::ChangedSpawnFlag, msgChangedSpawnFlag,
         {entity.Classname(), key->Value(), WholeNumberText(swapped)});
    key->Value(WholeNumberText(swapped));
}

void TeamConversion::SwapLightColor(Entity& entity) {
    const auto key = entity.FindKey("_color");
    if (!key || ClassIs(entity, "worldspawn")) return;  // the world's own colour is left alone
    std::string swapped = SwapLightColorValue(key->Value());
    // Raised also for a colour that reads the same both ways, such as white.
    Tell(NoticeKind::ChangedRedBlueLighting, msgChangedRedBlueLighting, {key->Value(), swapped});
    key->Value(std::move(swapped));
}

void TeamConversion::SwapTeamItem(Entity& entity) {
    const auto key = entity.FindKey("classname");
    if (!key) return;
    std::string swapped = key->Value();
    if (!SwapTeamClassname(swapped)) return;
    Tell(NoticeKind::ChangedTeamItem, msgChangedTeamItem, {key->Value(), swapped});
    key->Value(std::move(swapped));
}

void TeamConversion::SwapMessageColors(Entity& entity) {
    const auto key = entity.FindKey("message");
    if (!key) return;
    std::string swapped = SwapMessageText(key->Value());
    if (swapped == key->Value()) return;
    Tell(NoticeKind::ChangedRedBlueMessage, msgChangedRedBlueMessage,
         {entity.Classname(), key->Value(), swapped});
    key->Value(std::move(swapped));
}

void TeamConversion::ApplyOverrideKeys(Entity& entity) {
    const velkor::Keys* keys = entity.KeysIfAny();
    if (!keys) return;
    std::string base;
    for (std::int32_t i = 1; i <= keys->Count(); ++i) {
        const auto key = keys->Item(i);
        if (!key || !OverriddenKeyName(key->Name(), base)) continue;
        const auto baseKey = keys->Item(base);
        if (!baseKey) continue;
        std::string old = baseKey->Value();
        Tell(NoticeKind::HonoredDuvraKeyValue, msgHonoredDuvraKeyValue, {base, old, key->Value()});
        // The values swap: the override key keeps what the conversion had made of its key.
        baseKey->Value(key->Value());
        key->Value(std::move(old));
    }
}
}  // namespace velkor::teamrules
