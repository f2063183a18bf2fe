// ButtonMultiplayerRanking: click → the room dialog's ranking half.
#include "game/online/ButtonMultiplayerRanking.hpp"

#include "game/online/MessageNetwork.hpp"
#include "game/online/RaceHooks.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Opens the room dialog on its ranking and reports the rows it shows. A click runs OpenRanking,
// which finds the scene's current MessageNetwork, announces it to the menu through an optional
// hook, starts it and then switches it to the ranking. Dump reads the same dialog's row widgets
// back as JSON.
void ButtonMultiplayerRanking::Awake() {
    if (auto* button = gameObject().GetComponent<vel::Button>())
        button->onClick.AddListener([] { OpenRanking(); });
}

void ButtonMultiplayerRanking::OpenRanking() {
    MessageNetwork* dialog = MessageNetwork::Current();
    if (!dialog) {
        vel::log::Warn("Race", "no room dialog in this scene for the race ranking");
        return;
    }
    // The menu counts it among its dialogs (the back key, the free-coin offer).
    if (RaceHooks::countMenuDialog) RaceHooks::countMenuDialog(&dialog->gameObject());
    dialog->CallStart();
    dialog->ButtonRanking();
}

vel::Json ButtonMultiplayerRanking::Dump() {
    vel::Json rows = vel::Json::array();
    // With no dialog, or with the ranking hidden, the result is an empty array, not null.
    const MessageNetwork* dialog = MessageNetwork::Current();
    if (!dialog || !dialog->contentRanking || !dialog->contentRanking->activeInHierarchy())
        return rows;
    // A row lacking the named child or its Text gives an empty string, so each row object has the
    // same four keys.
    auto text = [](const vel::GameObject& row, const char* name) {
        const vel::GameObject* g = row.FindChild(name);
        const auto* t = g ? g->GetComponent<vel::Text>() : nullptr;
        return t ? t->text : std::string();
    };
    for (const auto& row : dialog->contentRanking->children()) {
        if (!row->activeSelf()) continue;  // the template row
        rows.push_back({{"index", text(*row, "Index")},
                        {"name", text(*row, "Name")},
                        {"win", text(*row, "Win")},
                        {"score", text(*row, "Score")}});
    }
    return rows;
}

}  // namespace vel
