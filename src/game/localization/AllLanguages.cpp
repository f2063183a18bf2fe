// AllLanguages: loading and validating the language table, and text lookup.
#include "game/localization/AllLanguages.hpp"

#include "game/state/Modules.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"

#include <fstream>
#include <map>
#include <utility>

namespace vel {

namespace {

// Reads the language table from a root JSON file and the text files it lists, checks all of it,
// and then serves texts by the current language index. Loading fills a local Table first and moves
// it into the static lists only when every check has passed, so a failed load leaves the earlier
// texts in place. Two key macros produce the name maps that loading, checking, resetting and
// listing share. One index means the same language in the names, codes, support flags and texts.
constexpr const char* kArea = "Languages";
constexpr size_t kCount = AllLanguages::kLanguageCount;
bool gLoaded = false;

// Maps a key's spelling in the JSON to the static member that holds its texts. The macro makes the
// string and the address from the same token, so the two cannot drift apart. A key added to
// VELMORA_TEXT_KEYS becomes required in the text files at once.
std::map<std::string, AllLanguages::Texts*>& TextKeys() {
    static std::map<std::string, AllLanguages::Texts*> keys = {
#define VELMORA_KEY_ENTRY(name) {#name, &AllLanguages::name},
        VELMORA_TEXT_KEYS(VELMORA_KEY_ENTRY)
#undef VELMORA_KEY_ENTRY
    };
    return keys;
}

// The same for keys that hold a list of items, where each item has its own text per language.
std::map<std::string, std::vector<AllLanguages::Texts>*>& ItemKeys() {
    static std::map<std::string, std::vector<AllLanguages::Texts>*> keys = {
#define VELMORA_ITEM_ENTRY(name) {#name, &AllLanguages::name},
        VELMORA_ITEM_KEYS(VELMORA_ITEM_ENTRY)
#undef VELMORA_ITEM_ENTRY
    };
    return keys;
}

// Staging area for one load. A reader that fails may leave it half filled, which does no harm
// because Load then drops it.
struct Table {
    AllLanguages::Texts names, codes;
    std::vector<bool> support;
    std::map<std::string, AllLanguages::Texts> texts;
    std::map<std::string, std::vector<AllLanguages::Texts>> items;
};

// Returns false after logging, so a check can report the file, the place in the JSON and the
// reason in a single return statement.
bool Fail(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    vel::log::Error(kArea, "{}: {}: {}", file.string(), where, what);
    return false;
}

bool ReadJson(const std::filesystem::path& file, vel::Json& out) {
    std::ifstream in(file);
    if (!in) return Fail(file, "/", "cannot open the file");
    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before the content is used.
    out = vel::Json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) return Fail(file, "/", "not valid JSON");
    if (!out.is_object()) return Fail(file, "/", "expected an object");
    return true;
}

void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text. A replacement that itself contains the
    // placeholder therefore cannot make the loop run for ever.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// Eleven non-empty texts; the title and the invitation bonus are put into the
// texts built from them.
bool ReadTexts(const std::filesystem::path& file, const std::string& at, const vel::Json& j,
               AllLanguages::Texts& out) {
    if (!j.is_array() || j.size() != kCount)
        return Fail(file, at, "expected " + std::to_string(kCount) + " texts");
    // Title and bonus are written into the texts at load time, so a later change to either shows
    // only after another Load.
    const std::string title = vel::Settings::Get().gameName;
    const std::string bonus = std::to_string(Modules::coinBonusInvite);
    for (size_t i = 0; i < j.size(); ++i) {
        // One empty text rejects the whole table; there is no fallback to another language at this
        // point.
        if (!j[i].is_string() || j[i].get<std::string>().empty())
            return Fail(file, at + "/" + std::to_string(i), "expected a text that is not empty");
        std::string text = j[i].get<std::string>();
        ReplaceAll(text, "{gameName}", title);
        ReplaceAll(text, "{coinBonusInvite}", bonus);
        out.push_back(std::move(text));
    }
    return true;
}

bool ReadLanguages(const std::filesystem::path& file, const vel::Json& root, Table& out) {
    const auto langs = root.find("languages");
    if (langs == root.end() || !langs->is_array())
        return Fail(file, "/languages", "expected a list of languages");
    if (langs->size() != kCount) {
        return Fail(file, "/languages",
                    "expected " + std::to_string(kCount) + " languages, found " +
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
        if (support == l.end() || !support->is_boolean())
            return Fail(file, at + "/support", "expected true or false");
        // The three lists grow together, and only after all three fields have passed, which keeps
        // their indices aligned.
        out.names.push_back(name->get<std::string>());
        out.codes.push_back(code->get<std::string>());
        out.support.push_back(support->get<bool>());
    }
    return true;
}

bool ReadTextFile(const std::filesystem::path& file, Table& out) {
    vel::Json root;
    if (!ReadJson(file, root)) return false;
    for (const auto& [name, value] : root.items()) {
        const std::string at = "/" + name;
        // The Table gathers the keys of all text files, so this catches a key that two files both
        // define.
        if (out.texts.count(name) || out.items.count(name))
            return Fail(file, at, "key given twice");
        if (TextKeys().count(name)) {
            if (!ReadTexts(file, at, value, out.texts[name])) return false;
        } else if (ItemKeys().count(name)) {
            if (!value.is_array() || value.empty())
                return Fail(file, at, "expected a list of items, each with its texts");
            // The number of items is free as long as there is at least one, but each item needs a
            // text for every language.
            auto& items = out.items[name];
            for (size_t i = 0; i < value.size(); ++i) {
                items.emplace_back();
                if (!ReadTexts(file, at + "/" + std::to_string(i), value[i], items.back()))
                    return false;
            }
        } else {
            // An unknown key is an error, so a misspelled name is reported instead of being
            // silently ignored.
            return Fail(file, at, "not a text key of the game");
        }
    }
    return true;
}

bool ReadTable(const std::filesystem::path& file, const vel::Json& root, Table& out) {
    if (!ReadLanguages(file, root, out)) return false;
    const auto files = root.find("textFiles");
    if (files == root.end() || !files->is_array())
        return Fail(file, "/textFiles", "expected the list of text files");
    for (size_t i = 0; i < files->size(); ++i) {
        if (!(*files)[i].is_string())
            return Fail(file, "/textFiles/" + std::to_string(i), "expected a file name");
        // A relative name is resolved against the folder of the root file, not the working
        // directory.
        if (!ReadTextFile(file.parent_path() / (*files)[i].get<std::string>(), out)) return false;
    }
    // The reverse of the unknown-key check: each key the game knows must have turned up in some
    // file. Load relies on this when it moves the entries out by name.
    for (const auto& [name, texts] : TextKeys())
        if (!out.texts.count(name)) return Fail(file, "/textFiles", "no texts for key " + name);
    for (const auto& [name, items] : ItemKeys())
        if (!out.items.count(name)) return Fail(file, "/textFiles", "no texts for key " + name);
    return true;
}

size_t Current() {
    return static_cast<size_t>(Modules::indexLanguage);
}

}  // namespace

std::filesystem::path AllLanguages::DefaultFile() {
    return vel::DataDir() / "localization" / "languages.json";
}

bool AllLanguages::Load(const std::filesystem::path& file) {
    vel::Json root;
    if (!ReadJson(file, root)) return false;
    Table table;
    if (!ReadTable(file, root, table)) return false;

    listLanguage = std::move(table.names);
    listLangShort = std::move(table.codes);
    listSupport = std::move(table.support);
    // Indexing the map would quietly create an empty entry for an absent key, but ReadTable has
    // already shown that each one is there.
    for (auto& [name, texts] : TextKeys()) *texts = std::move(table.texts[name]);
    for (auto& [name, items] : ItemKeys()) *items = std::move(table.items[name]);
    gameName = vel::Settings::Get().gameName;
    gLoaded = true;
    return true;
}

bool AllLanguages::loaded() {
    return gLoaded;
}

// Returns to the state before loading and also drops the flags and fonts, which Load does not
// fill. Those three get new empty lists instead of being cleared in place.
void AllLanguages::Reset() {
    listLanguage.clear();
    listLangShort.clear();
    listSupport.clear();
    listIconLang = MakeSharedList<SpritePtr>();
    listFontLangA = MakeSharedList<FontName>();
    listFontLangB = MakeSharedList<FontName>();
    gameName.clear();
    for (auto& [name, texts] : TextKeys()) texts->clear();
    for (auto& [name, items] : ItemKeys()) items->clear();
    gLoaded = false;
}

// The match is exact, including upper and lower case. An unknown code, or a table that is not
// loaded, gives -1.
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

// An index outside the table, which is every index before loading, gives "EN".
std::string AllLanguages::CodeOf(int index) {
    if (index >= 0 && static_cast<size_t>(index) < listLangShort.size()) {
        return listLangShort[static_cast<size_t>(index)];
    }
    return "EN";
}

// An index outside the key's texts falls back to the first language: with eleven texts, both -1
// and 11 give entry 0. A key without texts gives the static empty string, which is static so that
// the returned reference stays valid.
const std::string& AllLanguages::Get(const Texts& key) {
    static const std::string empty;
    const int index = Modules::indexLanguage;
    if (index >= 0 && static_cast<size_t>(index) < key.size())
        return key[static_cast<size_t>(index)];
    return key.empty() ? empty : key.front();
}

// An item out of range gives an empty text, not another item; the language fallback applies only
// within a valid item.
const std::string& AllLanguages::Get(const std::vector<Texts>& key, int item) {
    static const std::string empty;
    if (item < 0 || static_cast<size_t>(item) >= key.size()) return empty;
    return Get(key[static_cast<size_t>(item)]);
}

// Searches the plain text keys only, so the name of an item key gives null.
const AllLanguages::Texts* AllLanguages::Find(const std::string& name) {
    const auto it = TextKeys().find(name);
    return it == TextKeys().end() ? nullptr : it->second;
}

// Names come in macro order, text keys before item keys, whereas TextsOf walks the maps and is
// sorted by name within each group.
std::vector<std::string> AllLanguages::KeyNames() {
    std::vector<std::string> names;
#define VELMORA_KEY_NAME(name) names.emplace_back(#name);
    VELMORA_TEXT_KEYS(VELMORA_KEY_NAME)
    VELMORA_ITEM_KEYS(VELMORA_KEY_NAME)
#undef VELMORA_KEY_NAME
    return names;
}

// Item texts are named by key and position, such as "name/0" for the first item. Keys with no text
// for this language are left out.
std::vector<std::pair<std::string, std::string>> AllLanguages::TextsOf(int language) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto l = static_cast<size_t>(language);
    for (const auto& [name, texts] : TextKeys())
        if (l < texts->size()) out.emplace_back(name, (*texts)[l]);
    for (const auto& [name, items] : ItemKeys()) {
        for (size_t i = 0; i < items->size(); ++i)
            if (l < (*items)[i].size())
                out.emplace_back(name + "/" + std::to_string(i), (*items)[i][l]);
    }
    return out;
}

FontName AllLanguages::FontA() {
    return FontA(static_cast<int>(Current()));
}

FontName AllLanguages::FontB() {
    return FontB(static_cast<int>(Current()));
}

FontName AllLanguages::FontA(int language) {
    // A negative index turns into a very large unsigned number, so the single comparison with the
    // size rejects it as well. FontB, Flag and TextsOf depend on the same conversion.
    const auto i = static_cast<size_t>(language);
    return listFontLangA && i < listFontLangA->size() ? (*listFontLangA)[i] : FontName{};
}

FontName AllLanguages::FontB(int language) {
    const auto i = static_cast<size_t>(language);
    return listFontLangB && i < listFontLangB->size() ? (*listFontLangB)[i] : FontName{};
}

SpritePtr AllLanguages::Flag(int language) {
    const auto i = static_cast<size_t>(language);
    return listIconLang && i < listIconLang->size() ? (*listIconLang)[i] : SpritePtr{};
}

// Decided by the language's code, not by a fixed index, so reordering the table does not break it.
// Before loading, CodeOf gives "EN" and the answer is false.
bool AllLanguages::RightToLeft() {
    return CodeOf(Modules::indexLanguage) == "SA";
}

}  // namespace vel
