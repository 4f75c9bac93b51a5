// The last two steps of the team conversion: model keys and face textures swapped by tables of name pairs.
#include "velkor/ctf/detail/TeamConversion.h"
#include "velkor/ctf/detail/TeamRules.h"
#include "velkor/model/MessageTable.h"

namespace velkor::teamrules {

namespace {

void RequireInitialized(const SubstitutionTable& table, std::int32_t message) {
    if (!table.IsInitialized()) messages::RaiseError(message, "CTFConversion");
}
}  // namespace

void TeamConversion::SwapModelsPass(Entities& entities) {
    host_.Tell(NoticeKind::Status, "Checking models to swap...");
    for (std::int32_t i = 1; i <= entities.Count(); ++i) {
        const std::shared_ptr<Entity> entity = entities.Item(i);
        RequireInitialized(cp_.Models, messages::msgModelsNotInitialized);
        SwapEntityModel(*entity, cp_.Models);
        host_.ItemDone();
    }
}

void TeamConversion::SwapTexturesPass(Entities& entities) {
    host_.Tell(NoticeKind::Status, "Checking textures/shaders to swap...");
    for (std::int32_t i = 1; i <= entities.Count(); ++i) {
        const std::shared_ptr<Entity> entity = entities.Item(i);
        if (const velkor::Brushes* brushes = entity->BrushesIfAny()) {
            for (std::int32_t k = 1; k <= brushes->Count(); ++k) {
                const std::shared_ptr<BrushItem> item = brushes->Item(k);
                SwapBrushItemTextures(*item, cp_.Textures);
                host_.ItemDone();
            }
        }
        host_.ItemDone();
    }
}

bool TeamConversion::SwapEntityModel(Entity& entity, const SubstitutionTable& table) {
    const velkor::Keys* keys = entity.KeysIfAny();
    if (!keys) return false;
    // An entity with both keys is judged by "model" alone.
    std::string keyName = "model";
    auto key = keys->Item(keyName);
    if (!key) {
        keyName = "model2";
        key = keys->Item(keyName);
        if (!key) return false;
    }
    const std::string* substitute = FindSubstitute(table, key->Value());
    if (!substitute) return false;
    std::string swapped = *substitute;
    Tell(NoticeKind::SwappedModel, msgSwappedModel, {keyName, key->Value(), swapped});
    key->Value(std::move(swapped));
    return true;
}

void TeamConversion::SwapBrushItemTextures(BrushItem& item, const SubstitutionTable& table) {
    // Valve 220 brushes hold their textures as classic ones do, and so do brush-primitive items that were
    // read.
    std::vector<face_t>* faceList = nullptr;
    if (auto* brush = dynamic_cast<Brush*>(&item)) {
        RequireInitialized(table, messages::msgTexturesNotInitialized);
        // A face that matches no row costs its comparisons and nothing else.
        for (std::size_t f = 0; f < brush->Store().size(); ++f) {
            const std::string& name = brush->Store().TextureName(f);
            const std::string* substitute = FindSubstitute(table, name);
            if (!substitute) continue;
            std::string swapped = *substitute;
            Tell(NoticeKind::SwappedTexture, msgSwappedTexture, {name, swapped});
            if (f < brush->Store().size())
                brush->Store().TextureName(f, swapped);  // the handler may have changed the faces
        }
        return;
    }
    if (auto* def = dynamic_cast<BrushDef*>(&item); def && !def->facesRef().empty())
        faceList = &def->facesRef();
    if (faceList) {
        RequireInitialized(table, messages::msgTexturesNotInitialized);
        // In place: a face that matches no row costs its comparisons and nothing else.
        std::vector<face_t>& faces = *faceList;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const std::string* substitute = FindSubstitute(table, faces[f].texdef.texture);
            if (!substitute) continue;
            std::string swapped = *substitute;
            Tell(NoticeKind::SwappedTexture, msgSwappedTexture, {faces[f].texdef.texture, swapped});
            if (f < faces.size())
                faces[f].texdef.texture = std::move(swapped);  // the handler may have changed them
        }
    } else if (auto* patch = dynamic_cast<PatchDef2*>(&item)) {
        RequireInitialized(table, messages::msgTexturesNotInitialized);
        const std::string* substitute = FindSubstitute(table, patch->texture());
        if (!substitute) return;
        std::string swapped = *substitute;
        Tell(NoticeKind::SwappedTexture, msgSwappedTexture, {patch->texture(), swapped});
        patch->texture(std::move(swapped));
    }
    // A brush-primitive item that was not read (classic reading) has no texture names; it only counts.
}
}  // namespace velkor::teamrules
