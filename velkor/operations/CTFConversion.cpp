// The team conversion: its frame and the entity rules. The substitution passes are in SubstitutionPasses.cpp.
#include <string_view>

#include "velkor/ctf/detail/TeamRules.h"
#include "velkor/model/MessageTable.h"
#include "velkor/operations/detail/MirrorToolsImpl.h"

namespace velkor {

using namespace teamrules;

namespace {

// Compares the classname with a lower-case name without making a lower-cased copy.
bool ClassIs(const Entity& entity, std::string_view lowerName) {
    const auto key = entity.FindKey("classname");
    return key && text::EqualsIgnoreCase(key->Value(), lowerName);
}
}  // namespace

void MirrorTools::Impl::CTFConversion(MapFile& map, const ConversionProperties& cp) {
    BeginOperation();
    cp_ = cp;  // a change to the caller's record while we run has no effect
    const auto entities = map.Entities();
    const std::int64_t entityCount = entities->Count();
    const std::int64_t brushCount = map.TotalBrushCount();
    itemsDone_ = 0;
    // One item per entity for the rules and for each pass, and one per brush item for the texture pass.
    itemsTotal_ = 3 * entityCount + brushCount;

    // By position: a client's handler may change the collection while we work.
    for (std::int32_t i = 1; i <= entities->Count(); ++i) {
        const std::shared_ptr<Entity> entity = entities->Item(i);
        if (cp_.Adjust3WAllianceSpawnFlags) Apply3WAllianceFlags(*entity);
        if (cp_.AdjustSpawnFlags) SwapItemSpawnFlags(*entity);
        if (cp_.AdjustRedBlueLighting) SwapLightColor(*entity);
        if (cp_.AdjustTeamItems) SwapTeamItem(*entity);
        if (cp_.AdjustRedBlueMessage) SwapMessageColors(*entity);
        // Last, so that an author's override wins over every automatic change of its key.
        if (cp_.HonorDuvraKeyValue) ApplyOverrideKeys(*entity);
        ++itemsDone_;
        CheckAbort();
    }

    if (cp_.SwapModels)
        SwapModelsPass(*entities);
    else
        itemsTotal_ -= entityCount;
    if (cp_.SwapTextures)
        SwapTexturesPass(*entities);
    else
        itemsTotal_ -= entityCount + brushCount;

    Notify("", ntProgressOnly);
    CheckAbort();  // a handler of the final notice can still abort
}

void MirrorTools::Impl::Apply3WAllianceFlags(Entity& entity) {
    if (!ClassIs(entity, "target_location")) return;
    // The two markings are independent: a bad value in one leaves the other to be handled.
    std::int16_t old = 0;
    if (const auto key = entity.FindKey("spawnflags"); key && ReadWholeNumber(key->Value(), old)) {
        const std::int32_t swapped = SwapAllianceSpawnFlagValue(old);
        if (swapped != old) {
            Notify(msgChangedSpawnFlag,
                          {entity.Classname(), WholeNumberText(old), WholeNumberText(swapped)},
                   ntChangedSpawnFlag);
            key->Value(WholeNumberText(swapped));
        }
    }
    if (const auto key = entity.FindKey("count"); key && ReadWholeNumber(key->Value(), old)) {
        const std::int32_t swapped = SwapThreewaveCountValue(old);
        if (swapped != old) {
            Notify(msgChangedValue,
                          {entity.Classname(), "count", WholeNumberText(old), WholeNumberText(swapped)},
                   ntChangedValue);
            key->Value(WholeNumberText(swapped));
        }
    }
}

void MirrorTools::Impl::SwapItemSpawnFlags(Entity& entity) {
    const auto classname = entity.FindKey("classname");
    if (!classname) return;
    const std::string& c = classname->Value();
    if (text::EqualsIgnoreCase(c, "item_guard") || text::EqualsIgnoreCase(c, "item_doubler") ||
        text::EqualsIgnoreCase(c, "item_ammoregen") || text::EqualsIgnoreCase(c, "item_scout"))
        SwapPowerupFlags(entity);
    else if (text::EqualsIgnoreCase(c, "target_print"))
        SwapTargetPrintFlags(entity);
}

void MirrorTools::Impl::SwapPowerupFlags(Entity& entity) {
    const auto key = entity.FindKey("spawnflags");
    std::int16_t old = 0;
    if (!key || !ReadWholeNumber(key->Value(), old)) return;
    const std::int32_t swapped = SwapPowerupFlagValue(old);
    if (swapped != old)
        Notify(msgChangedSpawnFlag, {entity.Classname(), WholeNumberText(old), WholeNumberText(swapped)},
            ntChangedSpawnFlag);
    key->Value(WholeNumberText(swapped));  // written back also unchanged, in its plain form
}

void MirrorTools::Impl::SwapTargetPrintFlags(Entity& entity) {
    const auto key = entity.FindKey("spawnflags");
    std::int16_t old = 0;
    if (!key || !ReadWholeNumber(key->Value(), old)) return;
    const std::int32_t swapped = SwapTargetPrintFlagValue(old);
    if (swapped == old) return;
    Notify(msgChangedSpawnFlag, {entity.Classname(), key->Value(), WholeNumberText(swapped)},
           ntChangedSpawnFlag);
    key->Value(WholeNumberText(swapped));
}

void MirrorTools::Impl::SwapLightColor(Entity& entity) {
    const auto key = entity.FindKey("_color");
    if (!key || ClassIs(entity, "worldspawn")) return;  // the world's own colour is left alone
    std::string swapped = SwapLightColorValue(key->Value());
    // Raised also for a colour that reads the same both ways, such as white.
    Notify(msgChangedRedBlueLighting, {key->Value(), swapped}, ntChangedRedBlueLighting);
    key->Value(std::move(swapped));
}

void MirrorTools::Impl::SwapTeamItem(Entity& entity) {
    const auto key = entity.FindKey("classname");
    if (!key) return;
    std::string swapped = key->Value();
    if (!SwapTeamClassname(swapped)) return;
    Notify(msgChangedTeamItem, {key->Value(), swapped}, ntChangedTeamItem);
    key->Value(std::move(swapped));
}

void MirrorTools::Impl::SwapMessageColors(Entity& entity) {
    const auto key = entity.FindKey("message");
    if (!key) return;
    std::string swapped = SwapMessageText(key->Value());
    if (swapped == key->Value()) return;
    Notify(msgChangedRedBlueMessage, {entity.Classname(), key->Value(), swapped},
           ntChangedRedBlueMessage);
    key->Value(std::move(swapped));
}

void MirrorTools::Impl::ApplyOverrideKeys(Entity& entity) {
    const velkor::Keys* keys = entity.KeysIfAny();
    if (!keys) return;
    std::string base;
    for (std::int32_t i = 1; i <= keys->Count(); ++i) {
        const auto key = keys->Item(i);
        if (!key || !OverriddenKeyName(key->Name(), base)) continue;
        const auto baseKey = keys->Item(base);
        if (!baseKey) continue;
        std::string old = baseKey->Value();
        Notify(msgHonoredDuvraKeyValue, {base, old, key->Value()}, ntHonoredDuvraKeyValue);
        // The values swap: the override key keeps what the conversion had made of its key.
        baseKey->Value(key->Value());
        key->Value(std::move(old));
    }
}
}  // namespace velkor
