// Every text the layouts show comes from the language table: a text object with words
// in it carries a TextLang naming a key of the table.
#include "game/localization/AllLanguages.hpp"
#include "platform/io/Json.hpp"
#include "platform/ui/TextCase.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

const std::filesystem::path kData = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";

// Filled across all layout files and reported at the end, so one run names each offending object
// instead of stopping at the first.
struct Finding {
    std::vector<std::string> literal;  // "file: object: text"
    std::vector<std::string> unknownKey;
    // Counts TextLang components, including those whose key is unknown.
    int keyed = 0;
};

// Goes depth first: an object's own components are judged, then its children. The where argument
// stays the file name at every depth, so a finding reads as file, object name, text.
void Walk(const vel::Json& node, const std::string& where, Finding& f) {
    if (node.is_array()) {
        for (const auto& n : node) Walk(n, where, f);
        return;
    }
    if (!node.is_object()) return;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        const vel::Json* text = nullptr;
        const vel::Json* lang = nullptr;
        for (const auto& c : *comps) {
            if (!c.is_object()) continue;
            if (c.value("type", "") == "Text") text = &c;
            if (c.value("type", "") == "TextLang") lang = &c;
        }
        const std::string name = node.value("name", "?");
        // Text without a letter, such as "3/2", needs no key. Words beside a TextLang are
        // accepted, because then the key is checked instead.
        if (text && !lang && vel::HasLetter(text->value("text", "")))
            f.literal.push_back(where + ": " + name + ": " + text->value("text", ""));
        if (lang) {
            ++f.keyed;
            if (!AllLanguages::Find(lang->value("key", "")))
                f.unknownKey.push_back(where + ": " + name + ": " + lang->value("key", ""));
        }
    }
    // The components array is visited again here as a child, so objects nested inside a component
    // are reached too.
    for (const auto& [k, v] : node.items())
        if (v.is_object() || v.is_array()) Walk(v, where, f);
}

TEST(LayoutTexts, EveryWordOnScreenNamesAKeyOfTheTable) {
    AllLanguages::Reset();
    ASSERT_TRUE(AllLanguages::Load());
    Finding f;
    for (const char* folder : {"ui", "scenes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kData / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            // With exceptions turned off, a parse error gives a discarded value instead of a throw
            // that would end the test.
            const vel::Json doc = vel::Json::parse(in, nullptr, false);
            if (doc.is_discarded()) continue;  // an empty or foreign file
            Walk(doc, entry.path().filename().string(), f);
        }
    }
    for (const auto& s : f.literal) ADD_FAILURE() << "literal text: " << s;
    for (const auto& s : f.unknownKey) ADD_FAILURE() << "not a key: " << s;
    // Guards against passing on nothing: if Walk matched no components, both lists above would be
    // empty as well.
    EXPECT_GT(f.keyed, 50) << "the menu, run and race pages are keyed";
    AllLanguages::Reset();
}

TEST(LayoutTexts, LettersAreFoundInEveryScriptButNotInNumbersOrIcons) {
    for (const char* s : {"Tap", "ОК", "العب", "プレイ", "한", "中", "ệ"})
        EXPECT_TRUE(vel::HasLetter(s)) << s;
    for (const char* s : {"", "0000100", "+300", "⚙", "❚❚", "✕", "3/2"})
        EXPECT_FALSE(vel::HasLetter(s)) << s;
}

}  // namespace
}  // namespace vel::test
