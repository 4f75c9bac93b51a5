// The team conversion of a loaded map: the entity rules, then the model and texture substitution passes, told
// through a host, the operation that runs it, which raises the notices and keeps the check points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkor/ctf/ConversionProperties.h"
#include "velkor/io/MapFile.h"

namespace velkor::teamrules {

// What a notice of the conversion tells; the host raises each as its own kind of notice.
enum class NoticeKind {
    ProgressOnly,
    Status,
    ChangedTeamItem,
    ChangedSpawnFlag,
    ChangedRedBlueLighting,
    SwappedTexture,
    SwappedModel,
    HonoredDuvraKeyValue,
    ChangedValue,
    ChangedRedBlueMessage,
};

// What the conversion needs from the operation that runs it. Progress is counted in items, and the
// percentage of a notice is the host's count of items done of the total it was last given.
class ConversionHost {
  public:
    // The total of items; given again, lower, when a pass is skipped.
    virtual void CountItems(std::int64_t total) = 0;
    virtual void Tell(NoticeKind kind, const std::string& text) = 0;
    // A check point: a progress event when one is due, and the library's abort error once a stop is asked
    // for.
    virtual void CheckPoint() = 0;
    // One more item done, then a check point.
    virtual void ItemDone() = 0;

  protected:
    ~ConversionHost() = default;
};

class TeamConversion {
  public:
    // The properties are copied: a change to the caller's record while the conversion runs has no effect.
    TeamConversion(const ConversionProperties& cp, ConversionHost& host) : cp_(cp), host_(host) {}

    void Run(MapFile& map);

  private:
    // The entity rules, in the order a conversion runs them; a rule leaves an entity it does not fit alone.
    void ApplyEntityRules(Entity& entity);
    void Apply3WAllianceFlags(Entity& entity);
    void SwapItemSpawnFlags(Entity& entity);
    void SwapPowerupFlags(Entity& entity);
    void SwapTargetPrintFlags(Entity& entity);
    void SwapLightColor(Entity& entity);
    void SwapTeamItem(Entity& entity);
    void SwapMessageColors(Entity& entity);
    void ApplyOverrideKeys(Entity& entity);
    // The substitution passes and what they do to one entity or brush item (SubstitutionPasses.cpp).
    void SwapModelsPass(Entities& entities);
    void SwapTexturesPass(Entities& entities);
    bool SwapEntityModel(Entity& entity, const SubstitutionTable& table);
    void SwapBrushItemTextures(BrushItem& item, const SubstitutionTable& table);

    // The library's message with its placeholders filled, as a notice.
    void Tell(NoticeKind kind, std::int32_t message, const std::vector<std::string>& args);

    ConversionProperties cp_;
    ConversionHost& host_;
};

}  // namespace velkor::teamrules
