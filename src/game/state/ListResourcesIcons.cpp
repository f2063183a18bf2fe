// ListResourcesGame's icon fields, read from the scene by the names of the game's drawn icons.
#include "game/state/GameIcons.hpp"
#include "game/state/ListResourcesGame.hpp"
#include "platform/core/SceneData.hpp"

#include <string>

namespace vel {

namespace {

// Looks the name up and reports an unknown one through the reader passed in, so a bad mission icon
// is reported at its own entry's path.
SpritePtr NamedIcon(const vel::FieldReader& r, const char* key, const std::string& name) {
    SpritePtr icon = GameIcons::Get(name);
    if (!icon) r.Fail(key, "no icon named \"" + name + "\"");
    return icon;
}

}  // namespace

// Appends to the shared lists and expects them empty: the model callback below finds its mission
// by position in the scene data.
void ListResourcesGame::ReadIcons(const vel::FieldReader& r) {
    for (const std::string& name : r.Strings("listIconItem"))
        listIconItem->push_back(NamedIcon(r, "listIconItem", name));
    for (const std::string& name : r.Strings("listIconBonus"))
        listIconBonus->push_back(NamedIcon(r, "listIconBonus", name));
    if (r.Has("iconHeadStart"))
        iconHeadStart = NamedIcon(r, "iconHeadStart", r.String("iconHeadStart"));
    if (r.Has("iconScoreBooster"))
        iconScoreBooster = NamedIcon(r, "iconScoreBooster", r.String("iconScoreBooster"));
    if (r.Has("iconAvatarNull"))
        iconAvatarNull = NamedIcon(r, "iconAvatarNull", r.String("iconAvatarNull"));

    // The catalog is optional; without it the icons read so far stand.
    if (!r.Has("listMissions")) return;
    const vel::Json& entries = r.json().at("listMissions");
    if (!entries.is_array()) r.Fail("listMissions", "expected a list of {\"icon\", \"model\"}");
    for (size_t i = 0; i < entries.size(); ++i) {
        const vel::FieldReader entry(entries[i], r.path() + "/listMissions/" + std::to_string(i),
                                     r.scene());
        if (!entries[i].is_object()) entry.Fail("icon", "expected {\"icon\", \"model\"}");
        listMissions->emplace_back(NamedIcon(entry, "icon", entry.String("icon")), nullptr);
        // The token model is another object of the scene, found once the file is read.
        entry.Object("model",
                     [list = listMissions, i](vel::GameObject* g) { (*list)[i].model = g; });
    }
}

}  // namespace vel
