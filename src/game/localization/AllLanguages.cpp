// AllLanguages: loading and validating the language table, and text lookup.
#include "game/localization/AllLanguages.hpp"

#include "game/state/Modules.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"

#include <fstream>
#include <utility>

namespace vd {

namespace {

constexpr const char* kArea = "Languages";
constexpr size_t kLanguageCount = 11;
bool gLoaded = false;

// The text keys read from the file, in table order. New keys are added here.
struct KeyEntry {
    const char* name;
    AllLanguages::Texts* texts;
};
std::vector<KeyEntry> TextKeys() {
    return {
        {"menuWaitMoment", &AllLanguages::menuWaitMoment},
        {"topNoName", &AllLanguages::topNoName},
        {"topLoading", &AllLanguages::topLoading},
        {"menuApply", &AllLanguages::menuApply},
        {"menuCancel", &AllLanguages::menuCancel},
        {"menuMissions", &AllLanguages::menuMissions},
        {"menuTitleMissions", &AllLanguages::menuTitleMissions},
        {"menuNoteMissions", &AllLanguages::menuNoteMissions},
        {"menuNoMissions", &AllLanguages::menuNoMissions},
        {"menuChallenge", &AllLanguages::menuChallenge},
        {"menuTitleChallenge", &AllLanguages::menuTitleChallenge},
        {"menuNoteChallenge", &AllLanguages::menuNoteChallenge},
        {"menuNoChallenge", &AllLanguages::menuNoChallenge},
        {"menuGetKeys", &AllLanguages::menuGetKeys},
        {"menuNoteKeys", &AllLanguages::menuNoteKeys},
        {"menuGetHoverboard", &AllLanguages::menuGetHoverboard},
        {"menuNoteHoverboard", &AllLanguages::menuNoteHoverboard},
        {"menuClickView", &AllLanguages::menuClickView},
        {"menuPleaseWait", &AllLanguages::menuPleaseWait},
        {"menuShare", &AllLanguages::menuShare},
        {"menuNoteShare", &AllLanguages::menuNoteShare},
        {"menuButtonShare", &AllLanguages::menuButtonShare},
        {"menuInforStart", &AllLanguages::menuInforStart},
        {"menuInforEnd", &AllLanguages::menuInforEnd},
        {"menuInforDetail", &AllLanguages::menuInforDetail},
        {"notifiContent", &AllLanguages::notifiContent},
        {"menuFreeCoins", &AllLanguages::menuFreeCoins},
        {"menuNoteFreeCoins", &AllLanguages::menuNoteFreeCoins},
        {"menuWatchVideo", &AllLanguages::menuWatchVideo},
        {"adAdvert", &AllLanguages::adAdvert},
    };
}

struct Table {
    AllLanguages::Texts names, codes;
    std::vector<bool> support;
    std::vector<AllLanguages::Texts> texts;  // in TextKeys() order
};

bool Fail(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    vel::log::Error(kArea, "{}: {}: {}", file.string(), where, what);
    return false;
}

bool ReadTable(const std::filesystem::path& file, const vel::Json& root, Table& out) {
    if (!root.is_object()) return Fail(file, "/", "expected an object");
    const auto langs = root.find("languages");
    if (langs == root.end() || !langs->is_array()) {
        return Fail(file, "/languages", "expected a list of languages");
    }
    if (langs->size() != kLanguageCount) {
        return Fail(file, "/languages",
                    "expected " + std::to_string(kLanguageCount) + " languages, found " +
                        std::to_string(langs->size()));
    }
    for (size_t i = 0; i < langs->size(); ++i) {
        const vel::Json& l = (*langs)[i];
        const std::string at = "/languages/" + std::to_string(i);
        if (!l.is_object()) return Fail(file, at, "expected an object");
        const auto name = l.find("name");
        const auto code = l.find("code");
        const auto support = l.find("support");
        if (name == l.end() || !name->is_string())
            return Fail(file, at + "/name", "expected a text");
        if (code == l.end() || !code->is_string())
            return Fail(file, at + "/code", "expected a text");
        if (support == l.end() || !support->is_boolean()) {
            return Fail(file, at + "/support", "expected true or false");
        }
        out.names.push_back(name->get<std::string>());
        out.codes.push_back(code->get<std::string>());
        out.support.push_back(support->get<bool>());
    }
    const auto texts = root.find("texts");
    if (texts == root.end() || !texts->is_object()) {
        return Fail(file, "/texts", "expected an object of text keys");
    }
    for (const KeyEntry& key : TextKeys()) {
        const std::string at = std::string("/texts/") + key.name;
        const auto t = texts->find(key.name);
        if (t == texts->end()) return Fail(file, at, "missing");
        if (!t->is_array() || t->size() != kLanguageCount) {
            return Fail(file, at, "expected " + std::to_string(kLanguageCount) + " texts");
        }
        AllLanguages::Texts list;
        for (size_t i = 0; i < t->size(); ++i) {
            if (!(*t)[i].is_string())
                return Fail(file, at + "/" + std::to_string(i), "expected a text");
            list.push_back((*t)[i].get<std::string>());
        }
        out.texts.push_back(std::move(list));
    }
    return true;
}

}  // namespace

std::filesystem::path AllLanguages::DefaultFile() {
    return vel::DataDir() / "localization" / "languages.json";
}

bool AllLanguages::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Fail(file, "/", "cannot open the file");
    vel::Json root = vel::Json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return Fail(file, "/", "not valid JSON");
    Table table;
    if (!ReadTable(file, root, table)) return false;

    listLanguage = std::move(table.names);
    listLangShort = std::move(table.codes);
    listSupport = std::move(table.support);
    const auto keys = TextKeys();
    for (size_t i = 0; i < keys.size(); ++i) *keys[i].texts = std::move(table.texts[i]);
    gameName = vel::Settings::Get().gameName;
    gLoaded = true;
    return true;
}

bool AllLanguages::loaded() {
    return gLoaded;
}

void AllLanguages::Reset() {
    listLanguage.clear();
    listLangShort.clear();
    listSupport.clear();
    listIconLang = MakeSharedList<SpritePtr>();
    listFontLangA = MakeSharedList<FontName>();
    listFontLangB = MakeSharedList<FontName>();
    gameName.clear();
    for (const KeyEntry& key : TextKeys()) key.texts->clear();
    gLoaded = false;
}

int AllLanguages::IndexOfCode(const std::string& code) {
    for (size_t i = 0; i < listLangShort.size(); ++i) {
        if (listLangShort[i] == code) return static_cast<int>(i);
    }
    return -1;
}

bool AllLanguages::IsSupported(int index) {
    return index >= 0 && static_cast<size_t>(index) < listSupport.size() &&
           listSupport[static_cast<size_t>(index)];
}

std::string AllLanguages::CodeOf(int index) {
    if (index >= 0 && static_cast<size_t>(index) < listLangShort.size()) {
        return listLangShort[static_cast<size_t>(index)];
    }
    return "EN";
}

const std::string& AllLanguages::Get(const Texts& key) {
    static const std::string empty;
    const int index = Modules::indexLanguage;
    if (index >= 0 && static_cast<size_t>(index) < key.size())
        return key[static_cast<size_t>(index)];
    return key.empty() ? empty : key.front();
}

FontName AllLanguages::FontA() {
    const auto i = static_cast<size_t>(Modules::indexLanguage);
    return listFontLangA && i < listFontLangA->size() ? (*listFontLangA)[i] : FontName{};
}

FontName AllLanguages::FontB() {
    const auto i = static_cast<size_t>(Modules::indexLanguage);
    return listFontLangB && i < listFontLangB->size() ? (*listFontLangB)[i] : FontName{};
}

}  // namespace vd
