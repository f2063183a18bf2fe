// Track content checks.
#include "game/track/TrackValidator.hpp"

#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackData.hpp"
#include "platform/physics/Collider.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vel {
namespace {

// Looks for mistakes in loaded track content that a reader of single fields can't see, and
// collects them as messages instead of stopping at the first. Check runs CheckTemplate and
// CheckFlightHeight on the templates, then tests the scene index lists, then the codes of the
// scenes. The helpers share only the errors list they append to and leave the track data
// unchanged. Each template needs a non-null object and info, which TrackData::Read ensures,
// because both are dereferenced directly.
bool IsRecord(const vel::GameObject& o) {
    return o.GetComponent<GameBarrierController>() || o.GetComponent<ItemInformation>();
}

// JSON path of the template's TerrainInformation entry (one component per entry).
std::string InfoPath(const TrackTemplate& t) {
    // If info is the third component of the second root object, the result is
    // /objects/1/components/2.
    const auto& comps = t.object->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() == t.info) return t.path + "/components/" + std::to_string(i);
    }
    return t.path;
}

void CheckTemplate(const TrackTemplate& t, const TrackData& data,
                   std::vector<std::string>& errors) {
    const TerrainInformation& info = *t.info;
    const std::string at = t.file + ": " + InfoPath(t);
    // Puts the file, the component's JSON path and the segment code in front, so the checks below
    // name only the field.
    auto error = [&](const std::string& key, const std::string& what) {
        errors.push_back(at + "/" + key + ": segment \"" + info.codeTerrain + "\": " + what);
    };
    // The negated comparison also refuses a NaN length, which a test for <= 0 would let through.
    if (!(info.lengthTerrain > 0.0f)) error("lengthTerrain", "the length must be above 0");
    if (info.percentRan < 0 || info.percentRan > 100) error("percentRan", "expected 0 to 100");
    // Here an alternative only has to exist as a template. Whether the scenes that use it also
    // contain it is tested per scene in Check.
    for (size_t i = 0; i < info.listTerrainRan.size(); ++i) {
        if (!data.Find(info.listTerrainRan[i])) {
            error("listTerrainRan/" + std::to_string(i),
                  "no segment template with code \"" + info.listTerrainRan[i] + "\"");
        }
    }
    if (!info.coinDisplays) error("coinDisplays", "every segment needs a coinDisplays holder");
    if (!info.coinInsteads) error("coinInsteads", "every segment needs a coinInsteads holder");
    // Every display must be a barrier or a pickup, or its arming does nothing.
    auto checkDisplay = [&](const vel::GameObject* d, const std::string& key) {
        if (!IsRecord(*d)) {
            error(key, "display \"" + d->name() +
                           "\" carries neither a GameBarrierController nor an ItemInformation");
        }
    };
    // containDisplays is optional and holds its displays directly, while coinDisplays holds rows
    // whose children are the displays, hence the extra loop below.
    if (info.containDisplays) {
        for (auto& c : info.containDisplays->children()) checkDisplay(c.get(), "containDisplays");
    }
    // A missing holder has already been reported above; the guard lets the remaining checks still
    // run.
    if (info.coinDisplays) {
        for (auto& row : info.coinDisplays->children()) {
            for (auto& c : row->children()) checkDisplay(c.get(), "coinDisplays");
        }
    }
    // A stand-in is armed as a barrier or pickup, or each of its children as a pickup.
    std::vector<vel::GameObject*> all;
    // The lambda receives itself as a parameter because it has no name to call from inside. It
    // gathers the root and its descendants, parents before children.
    auto collect = [&all](auto&& self, vel::GameObject* o) -> void {
        all.push_back(o);
        for (auto& c : o->children()) self(self, c.get());
    };
    collect(collect, t.object.get());
    for (vel::GameObject* o : all) {
        vel::GameObject* other = nullptr;
        if (auto* b = o->GetComponent<GameBarrierController>()) other = b->objectOther;
        if (auto* i = o->GetComponent<ItemInformation>()) other = i->objectOther;
        if (!other || IsRecord(*other)) continue;
        for (auto& c : other->children()) {
            if (!c->GetComponent<ItemInformation>()) {
                error("objectOther", "\"" + o->name() + "\" stands in with \"" + other->name() +
                                         "\", whose child \"" + c->name() +
                                         "\" carries no ItemInformation");
            }
        }
    }
    // Null entries and entries that are records themselves pass. For a plain holder, each child
    // must be a record and is reported under the entry's index.
    for (size_t i = 0; i < info.listObjectChilds.size(); ++i) {
        const vel::GameObject* o = info.listObjectChilds[i];
        if (!o || IsRecord(*o)) continue;
        for (auto& c : o->children())
            checkDisplay(c.get(), "listObjectChilds/" + std::to_string(i));
    }
}

// Every flight crosses the segments at the flight height, where the airborne lines are
// laid: nothing solid over the lanes may reach up to it, and a high pickup of a segment
// (shown only to a flying hero) must stand at it or it can never be taken.
void CheckFlightHeight(const TrackTemplate& t, float flight, std::vector<std::string>& errors) {
    // Three lanes of 5 make 15, so the edges lie 7.5 to either side of x = 0.
    constexpr float kLanesHalfWidth = 7.5f;  // the three lanes, 5 apart, each 5 wide
    std::vector<vel::GameObject*> all;
    auto collect = [&all](auto&& self, vel::GameObject* o) -> void {
        all.push_back(o);
        for (auto& c : o->children()) self(self, c.get());
    };
    collect(collect, t.object.get());
    const std::string at = t.file + ": " + t.path + ": segment \"" + t.info->codeTerrain + "\": ";
    for (vel::GameObject* o : all) {
        for (vel::Collider* c : o->GetComponents<vel::Collider>()) {
            // Triggers don't block movement, so they may reach the flight height.
            if (c->isTrigger()) continue;
            const vel::Bounds b = c->bounds();
            // Only a collider wholly beside the lanes is skipped: one spanning x 8 to 12 is, one
            // spanning 7 to 12 is still checked. Merely touching the edge at 7.5 counts as over
            // the lanes.
            if (b.max().x < -kLanesHalfWidth || b.min().x > kLanesHalfWidth) continue;
            // A top exactly at the flight height already counts: with a height of 20, 19.9 passes
            // and 20 is reported.
            if (b.max().y >= flight) {
                errors.push_back(
                    at + "\"" + o->name() + "\" reaches y " + std::to_string(b.max().y) +
                    " over the lanes, into the flight height " + std::to_string(flight));
            }
        }
        const auto* item = o->GetComponent<ItemInformation>();
        // The tolerance absorbs float rounding: with a flight height of 20, a pickup at y 20.005
        // passes and one at 20.05 is reported.
        if (item && item->heightItem && std::abs(o->transform().position().y - flight) > 0.01f) {
            errors.push_back(at + "high pickup \"" + o->name() + "\" stands at y " +
                             std::to_string(o->transform().position().y) +
                             ", off the flight height " + std::to_string(flight));
        }
    }
}

}  // namespace

// An empty list means that no check found anything. One mistake can give several messages: an
// unknown code used at three positions is reported three times.
std::vector<std::string> TrackValidator::Check(const TrackData& data) {
    std::vector<std::string> errors;
    const std::string& f = data.file;
    const int sceneCount = static_cast<int>(data.scenes.size());

    std::map<std::string, const TrackTemplate*> seen;
    for (const TrackTemplate& t : data.templates) {
        // On a repeated code emplace keeps the first template and returns its entry, which lets
        // the message name the earlier file. The repeated template still goes through its own
        // checks.
        auto [it, fresh] = seen.emplace(t.info->codeTerrain, &t);
        if (!fresh) {
            errors.push_back(t.file + ": " + InfoPath(t) + "/codeTerrain: code \"" +
                             t.info->codeTerrain + "\" is already used by " + it->second->file +
                             ": " + it->second->path);
        }
        CheckTemplate(t, data, errors);
        // A height of 0 or below would turn almost any solid collider into an error, so the
        // segment check is skipped and the height itself is reported once after the loop.
        if (data.flightHeight > 0.0f) CheckFlightHeight(t, data.flightHeight, errors);
    }
    if (!(data.flightHeight > 0.0f))
        errors.push_back(f + ": /flightHeight: expected a height above 0");

    // Scene numbers start at 0: with 4 scenes, 0 to 3 pass, while -1 and 4 are reported with their
    // place in the list.
    auto checkList = [&](const std::vector<int>& list, const char* key) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] < 0 || list[i] >= sceneCount) {
                errors.push_back(f + ": /" + key + "/" + std::to_string(i) + ": no scene " +
                                 std::to_string(list[i]) + " (there are " +
                                 std::to_string(sceneCount) + ")");
            }
        }
    };
    checkList(data.listIndexScenesNormal, "listIndexScenesNormal");
    checkList(data.listIndexScenesBonus, "listIndexScenesBonus");
    // Sets drop repeats, so a normal list of [2, 2] counts as one scene and fails the test for two
    // different ones.
    const std::set<int> normal(data.listIndexScenesNormal.begin(),
                               data.listIndexScenesNormal.end());
    const std::set<int> bonus(data.listIndexScenesBonus.begin(), data.listIndexScenesBonus.end());
    // A new normal scene is drawn until it differs from the current one.
    if (normal.size() < 2) {
        errors.push_back(f +
                         ": /listIndexScenesNormal: needs at least two different normal scenes");
    }
    // Goes over the list and not the set, because the message gives the entry's position.
    for (size_t i = 0; i < data.listIndexScenesBonus.size(); ++i) {
        if (normal.count(data.listIndexScenesBonus[i])) {
            errors.push_back(f + ": /listIndexScenesBonus/" + std::to_string(i) + ": scene " +
                             std::to_string(data.listIndexScenesBonus[i]) +
                             " is also a normal scene");
        }
    }

    for (int s = 0; s < sceneCount; ++s) {
        const auto& codes = data.scenes[s].listTerrain;
        const std::string at = f + ": /scenes/" + std::to_string(s);
        const std::string name = "scene \"" + data.sceneNames[s] + "\"";
        // A bonus scene shows one segment more than a normal one.
        const int onShow = bonus.count(s)
                               ? std::max(data.maxShowTerrainFront, data.maxShowTerrainBack) + 1
                               : data.maxShowTerrainFront;
        if (static_cast<int>(codes.size()) <= onShow) {
            errors.push_back(at + "/codes: " + name + " holds " + std::to_string(codes.size()) +
                             " positions; it needs more than the " + std::to_string(onShow) +
                             " segments on show");
        }
        const std::set<std::string> inScene(codes.begin(), codes.end());
        for (size_t k = 0; k < codes.size(); ++k) {
            const std::string where = at + "/codes/" + std::to_string(k);
            const TrackTemplate* t = data.Find(codes[k]);
            if (!t) {
                errors.push_back(where + ": " + name + ": no segment template with code \"" +
                                 codes[k] + "\"");
                continue;
            }
            // Alternatives have to be present in the scene only when percentRan is above 0.
            if (t->info->percentRan <= 0) continue;
            for (const std::string& alt : t->info->listTerrainRan) {
                // An alternative without a template was reported by CheckTemplate, so only
                // existing ones are reported here. If A00 lists B00 and the scene holds just A00
                // and A01, the message appears for each position of A00.
                if (!inScene.count(alt) && data.Find(alt)) {
                    errors.push_back(where + ": " + name + ": alternative \"" + alt + "\" of \"" +
                                     codes[k] +
                                     "\" never appears in this scene, so it can never be used");
                }
            }
        }
    }
    return errors;
}

}  // namespace vel
