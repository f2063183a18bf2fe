// Modules: the accepted mission and challenge read into the run fields, their heads-up
// panels, and the reward shared by missions, challenges and the bonus-road chest.
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {

namespace {

// Every ';' starts a new field, so a trailing one adds an empty field: "2;3;" gives "2", "3" and
// "". The result has at least one entry, even for an empty record.
std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> out(1);
    for (char c : record) {
        if (c == ';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Letters on the heads-up panel: collected ones yellow, the rest a dark blue.
constexpr glm::vec4 kLetterCollected{1.0f, 0.92f, 0.016f, 1.0f};
constexpr glm::vec4 kLetterToCollect{0.0f, 40.0f / 255.0f, 70.0f / 255.0f, 1.0f};

}  // namespace

// Turns the accepted record into numbers for the run: "a;b;2;15;0;300" asks for 15 of item 2 and
// pays 300 of bonus kind 0. Without an active mission the fields keep their earlier values.
void Modules::ResetMissions() {
    if (dataMissionsUse.empty()) return;
    const std::vector<std::string> f = Fields(dataMissionsUse);
    if (f.size() < 6) return;  // only whole records are ever accepted
    indexItemMissions = IntParseFast(f[2]);
    totalItemMissions = IntParseFast(f[3]);
    indexBonusMissions = IntParseFast(f[4]);
    totalBonusMissions = IntParseFast(f[5]);
    runItemMissions = 0;
}

// Each part of the panel is looked up and checked by itself, so a missing icon does not keep the
// count from being written.
void Modules::UpdateValueMissions() {
    if (!panelMissions) return;
    if (vel::GameObject* icon = panelMissions->FindChild("IconMissions")) {
        if (auto* image = icon->GetComponent<vel::Image>()) {
            const int i = indexItemMissions;
            if (listMissions && i >= 0 && i < static_cast<int>(listMissions->size()))
                image->sprite = (*listMissions)[static_cast<size_t>(i)].icon;
        }
    }
    // The count is the "TextMissions" below the panel's own "TextMissions" holder.
    vel::GameObject* holder = panelMissions->FindChild("TextMissions");
    vel::GameObject* label = holder ? holder->FindChild("TextMissions") : nullptr;
    // A panel without the nested label carries the count on the holder itself.
    if (!label) label = holder;
    if (label) {
        if (auto* text = label->GetComponent<vel::Text>())
            text->text = std::to_string(runItemMissions) + "/" + std::to_string(totalItemMissions);
    }
}

void Modules::ResetChallenge() {
    if (dataChallengeUse.empty()) return;
    const std::vector<std::string> f = Fields(dataChallengeUse);
    // Checked before the lists are cleared, so a short record leaves the current word and its
    // collected letters as they were.
    if (f.size() < 5) return;
    // Both lists start empty; otherwise the new word would be appended to the old one and old
    // letters would count as collected.
    listTextRequire.clear();
    listTextColect.clear();
    // One letter per character; the pool's words are A–Z, one byte each.
    for (char c : f[2]) listTextRequire.emplace_back(1, c);
    indexBonusChallenge = IntParseFast(f[3]);
    const size_t comma = f[4].find(',');
    // The amount is "lo,hi" or a single number: "3,8" gives 3 and 8, while "5" has no comma, so
    // the whole field is read and both bounds are 5.
    const int lo = IntParseFast(f[4].substr(0, comma));
    const int hi = comma == std::string::npos ? lo : IntParseFast(f[4].substr(comma + 1));
    // Drawn anew at every return to the menu: each run plays for a fresh amount.
    totalBonusChallenge = vel::Random::Range(lo, hi);
}

// Rebuilds the row from one template, the first child named "Text": the other children are
// removed, then the template shows the first letter and a copy is made for each further one. The
// word may thus change length between calls.
void Modules::UpdateValueChallenge() {
    if (!panelChallenge) return;
    vel::GameObject* content = panelChallenge->FindChild("Content");
    if (!content) return;
    vel::GameObject* first = nullptr;
    std::vector<vel::GameObject*> extra;
    for (const auto& child : content->children()) {
        if (!first && child->name() == "Text")
            first = child.get();
        else
            extra.push_back(child.get());
    }
    // Destroyed only after the loop, because removing children while walking the list would break
    // the iteration.
    for (vel::GameObject* g : extra) vel::DestroyImmediate(g);
    if (!first) return;
    const FontName font = AllLanguages::FontA();
    // The letters stand in a row, centred in the panel.
    auto* firstRect = first->GetComponent<vel::RectTransform>();
    const float step = firstRect ? firstRect->sizeDelta.x + 4.0f : 0.0f;
    // For three letters with a step of 40, left is -40 and the letters stand at -40, 0 and 40.
    // With an empty word the unsigned size wraps, but left is then not used.
    const float left = -0.5f * step * static_cast<float>(listTextRequire.size() - 1);
    for (size_t i = 0; i < listTextRequire.size(); ++i) {
        vel::GameObject* g = i == 0 ? first : vel::Instantiate(*first, &content->transform());
        // Copies get names of their own, so that "Text" stands for the template alone on the next
        // rebuild.
        if (i > 0) g->setName("Letter" + std::to_string(i));
        if (auto* rect = g->GetComponent<vel::RectTransform>(); rect && firstRect)
            rect->anchoredPosition.x = left + step * static_cast<float>(i);
        if (auto* text = g->GetComponent<vel::Text>()) {
            text->text = listTextRequire[i];
            // Only the number of collected letters counts here: with two collected, the first two
            // letters of the word are yellow.
            text->color = i < listTextColect.size() ? kLetterCollected : kLetterToCollect;
            if (!font.empty()) text->font = font;
        }
    }
}

// Pays the bonus and fills the reward panel. The payment does not depend on the panel, so it is
// made even when the panel or some of its parts are missing.
void Modules::BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                     const glm::vec3& /*pointShow: the panel has its place*/) {
    if (panelBonus) panelBonus->SetActive(true);
    vel::GameObject* body = nullptr;
    // Parts are found by position, not by name: the panel's second child is the body, whose
    // children are icon, amount and title in that order. Reordering them in the layout would put
    // values in the wrong places.
    if (panelBonus && panelBonus->children().size() > 1) body = panelBonus->children()[1].get();
    std::vector<vel::GameObject*> parts;
    if (body)
        for (const auto& c : body->children()) parts.push_back(c.get());
    vel::Text* titleText = parts.size() > 2 ? parts[2]->GetComponent<vel::Text>() : nullptr;
    if (parts.size() > 2) {
        parts[2]->SetActive(!title.empty());
        if (titleText && !title.empty()) {
            titleText->text = title;
            const FontName font = AllLanguages::FontA();
            if (!font.empty()) titleText->font = font;
        }
    }

    bool boosters = false;
    switch (indexBonus) {
        case 0:
            // At least a hundred coins, in whole hundreds (halves to the even hundred).
            valueBonus = std::max(valueBonus, 100);
            // 260 becomes 300, while 250 becomes 200 and 350 becomes 400. The minimum is applied
            // first, since an amount such as 40 would otherwise round to nothing.
            valueBonus = static_cast<int>(std::nearbyint(valueBonus / 100.0)) * 100;
            totalCoin += valueBonus;
            SaveCoin();
            break;
        case 1:
            totalKey += valueBonus;
            SaveKey();
            break;
        case 2:
            // What goes beyond the cap is lost, though the panel still shows the full bonus. The
            // two booster kinds below work the same way.
            totalSkis = std::min(totalSkis + valueBonus, maxHoverboard);
            SaveSkis();
            break;
        case 3:
            totalHeadStart = std::min(totalHeadStart + valueBonus, maxHeadstart);
            SaveHeadStart();
            boosters = true;
            break;
        case 4:
            totalScoreBooster = std::min(totalScoreBooster + valueBonus, maxScorebooster);
            SaveScoreBooster();
            boosters = true;
            break;
        default:
            break;  // an unknown kind pays nothing; the panel still shows
    }
    // Runs after the switch, so the buttons are created again from the new stock.
    if (boosters) {
        if (PageMainGame* page = PageMainGame::instance()) page->ReCreateButtonItemBuys();
    }

    if (!parts.empty()) {
        if (auto* icon = parts[0]->GetComponent<vel::Image>()) {
            if (listIconBonus && indexBonus >= 0 &&
                indexBonus < static_cast<int>(listIconBonus->size()))
                icon->sprite = (*listIconBonus)[static_cast<size_t>(indexBonus)];
        }
    }
    if (parts.size() > 1) {
        // Written after the switch so that coins show the rounded amount that was paid: a bonus of
        // 260 reads "x300".
        if (auto* amount = parts[1]->GetComponent<vel::Text>())
            amount->text = "x" + std::to_string(valueBonus);
    }
}

}  // namespace vel
