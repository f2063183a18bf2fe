// Check copies of stored values: the cipher, its key stream and tamper rejection.
#include "StateFixture.hpp"

#include <set>

namespace vel::test {
namespace {

using SLD = SaveLoadData;

// Pins the cipher behind the check copies and the way SaveLoadData uses it. A character is
// replaced by the one that lies further along the alphabet banKyTu by the position of the matching
// key character, wrapping at 67. SaveData stores the plain value and, on request, its enciphered
// form under the name plus "mh"; LoadData returns the value only if the two agree, otherwise an
// empty string. The key khoaBiMat has to be the same for saving and loading.
TEST(SaveLoadDataCipher, AlphabetHoldsEachRequiredCharacterOnce) {
    std::set<char> seen(SLD::banKyTu.begin(), SLD::banKyTu.end());
    EXPECT_EQ(seen.size(), 67u);
    // Ten digits, 52 letters and five marks make the 67 characters. Values are built from these,
    // with ";" separating list entries and "-" as the minus sign.
    const std::string required =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ;-.,/";
    for (char c : required) EXPECT_TRUE(seen.count(c)) << c;
}

TEST(SaveLoadDataCipher, StoredCheckCopiesKeepTheirForm) {
    // Check copies already on players' devices depend on the alphabet order and the
    // key stream; this pins both.
    EXPECT_EQ(SLD::MaHoaVigenere("001", "a1b2c"), "a1c");
    // The key "b" is at position 11, counting from 0, so every character moves 11 places. "Z" is
    // at 61, and 61 + 11 - 67 = 5 gives "5".
    EXPECT_EQ(SLD::MaHoaVigenere("Zz;/", "b"), "5K6a");
    // "/" is the last character, at 66, and a shift of 66 out of 67 equals one step back: "Z"
    // becomes "Y".
    EXPECT_EQ(SLD::MaHoaVigenere("Zz;/", "/"), "YyZ,");
    // The five-character key starts over at the sixth character, so the last three zeros move by
    // 10, 1 and 11 and come out as "a1b".
    EXPECT_EQ(SLD::MaHoaVigenere("1;1;2000", "a1b2c"), "b-c.ea1b");
}

// The cases include keys shorter than, longer than and as long as the text, and marks from the end
// of the alphabet, where the shift wraps around.
TEST(SaveLoadDataCipher, RoundTripsAlphabetTexts) {
    struct Case {
        std::string text, key;
    };
    const Case cases[] = {
        {"001", "a1b2c"},        {"001;002;005", "a1b2c"},
        {"-750", "Zz/,."},       {"Play123", "abcdefghijk"},
        {"YES", "YES"},          {"1;1;2000", "9"},
        {"ABCxyz/.,;-", "k-y;"}, {"", "a1b2c"},
    };
    for (const auto& c : cases) {
        const std::string enc = SLD::MaHoaVigenere(c.text, c.key);
        EXPECT_EQ(enc.size(), c.text.size()) << c.text;
        EXPECT_EQ(SLD::GiaiMaVigenere(enc, c.key), c.text) << c.text << " / " << c.key;
    }
}

TEST(SaveLoadDataCipher, KeyStreamRepeatsAndCutsTheKey) {
    // Turns the expected key stream into alphabet positions, so it can be written as readable
    // characters.
    auto pos = [](const std::string& s) {
        std::vector<int> v;
        for (char c : s) v.push_back(SLD::ViTriKyTu(c));
        return v;
    };
    // n = 8, m = 3: key twice, then its first two characters.
    EXPECT_EQ(SLD::ViTriPhanTuKhoa("abcdefgh", "xyz"), pos("xyzxyzxy"));
    // m > n: only the first n key characters.
    EXPECT_EQ(SLD::ViTriPhanTuKhoa("ab", "wxyz"), pos("wx"));
    // m = n: the key as it is.
    EXPECT_EQ(SLD::ViTriPhanTuKhoa("abc", "Q/7"), pos("Q/7"));
    // A key character outside the alphabet is skipped; later shifts move forward and
    // the last entry stays 0.
    EXPECT_EQ(SLD::ViTriPhanTuKhoa("abcd", "a b"), (std::vector<int>{10, 11, 10, 0}));
    // An empty key gives no shift at all rather than a division by zero.
    EXPECT_EQ(SLD::ViTriPhanTuKhoa("abc", ""), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(SLD::MaHoaVigenere("abc", ""), "abc");
}

TEST(SaveLoadDataCipher, CharactersOutsideTheAlphabetAreDropped) {
    const std::string enc = SLD::MaHoaVigenere("No name", "a1b2c");
    // "No name" has seven characters; the space has no position and is left out, so six remain and
    // deciphering cannot restore the text.
    EXPECT_EQ(enc.size(), 6u);
    EXPECT_NE(SLD::GiaiMaVigenere(enc, "a1b2c"), "No name");
}

// These tests save without calling LoadDataSave, so they set the key themselves, and again after
// each restart that is followed by a checked read.
class SaveLoadDataStore : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        SLD::khoaBiMat = "a1b2c";
    }
};

TEST_F(SaveLoadDataStore, SavedValueSurvivesARestartWithItsCheckCopy) {
    ASSERT_TRUE(SLD::SaveData("SaveCoin", "1250", true));
    EXPECT_EQ(vel::PrefsStore::GetString("SaveCoin"), "1250");
    EXPECT_EQ(vel::PrefsStore::GetString("SaveCoinmh"), SLD::MaHoaVigenere("1250", "a1b2c"));
    StartProcess();
    SLD::khoaBiMat = "a1b2c";
    EXPECT_EQ(SLD::LoadData("SaveCoin", true), "1250");
}

// The value is one byte over the limit. Neither copy may change on refusal: if one were replaced,
// the two would disagree and the old value would be lost as well.
TEST_F(SaveLoadDataStore, ValueTooLongToKeepIsRefusedAndTheOldOneStays) {
    ASSERT_TRUE(SLD::SaveData("SaveDataMissions", "0;1;50;2;300;Coins", true));
    EXPECT_FALSE(SLD::SaveData("SaveDataMissions",
                               std::string(vel::PrefsStore::kMaxValueBytes + 1, 'a'), true));
    StartProcess();
    SLD::khoaBiMat = "a1b2c";
    EXPECT_EQ(SLD::LoadData("SaveDataMissions", true), "0;1;50;2;300;Coins");
}

// Each case breaks one part of the stored pair or the key, and the result is the same empty string
// as for a value that was never saved.
TEST_F(SaveLoadDataStore, TamperedOrForeignValuesReadAsAbsent) {
    struct Case {
        const char* what;
        void (*tamper)();
    };
    const Case cases[] = {
        {"check copy removed", [] { vel::PrefsStore::DeleteKey("SaveKeymh"); }},
        {"plain copy edited", [] { vel::PrefsStore::SetString("SaveKey", "9999"); }},
        {"check copy edited",
         [] {
             std::string c = vel::PrefsStore::GetString("SaveKeymh");
             // Picks a letter that differs from the present one, so the edit always changes the
             // check copy.
             c[0] = c[0] == 'a' ? 'b' : 'a';
             vel::PrefsStore::SetString("SaveKeymh", c);
         }},
        {"other device", [] { SLD::khoaBiMat = "zzzzz"; }},
        {"value absent", [] { vel::PrefsStore::DeleteAll(); }},
    };
    for (const auto& c : cases) {
        // Set on every round, because the "other device" case leaves a different key behind.
        SLD::khoaBiMat = "a1b2c";
        SLD::SaveData("SaveKey", "42", true);
        ASSERT_EQ(SLD::LoadData("SaveKey", true), "42");
        c.tamper();
        EXPECT_EQ(SLD::LoadData("SaveKey", true), "") << c.what;
    }
}

// The plain copy keeps all ten characters but the check copy has nine, so the two can never match
// and a checked read returns nothing.
TEST_F(SaveLoadDataStore, ValueWithASpaceNeverPassesItsCheck) {
    SLD::SaveData("NetworkNamePlay", "Big Runner", true);
    EXPECT_EQ(vel::PrefsStore::GetString("NetworkNamePlay"), "Big Runner");
    EXPECT_EQ(vel::PrefsStore::GetString("NetworkNamePlaymh").size(), 9u);
    EXPECT_EQ(SLD::LoadData("NetworkNamePlay", true), "");
}

// Passing false skips the check copy on both sides: a read does not look at it and a save does not
// write one.
TEST_F(SaveLoadDataStore, PlainReadIgnoresTheCheckCopy) {
    SLD::SaveData("SaveCoin", "77", true);
    vel::PrefsStore::SetString("SaveCoinmh", "garbage");
    EXPECT_EQ(SLD::LoadData("SaveCoin", false), "77");
    SLD::SaveData("Plain", "x y", false);
    EXPECT_FALSE(vel::PrefsStore::HasKey("Plainmh"));
    EXPECT_EQ(SLD::LoadData("Plain", false), "x y");
}

TEST_F(SaveLoadDataStore, DeletesReachTheDisk) {
    SLD::SaveData("SaveCoin", "5", true);
    SLD::SaveData("SaveKey", "6", true);
    vel::PrefsStore::SetInt("SaveTotalUseGame", 3);
    // Deleting a value removes its check copy too and leaves other names alone.
    SLD::DeleteVar("SaveCoin");
    StartProcess();
    EXPECT_FALSE(vel::PrefsStore::HasKey("SaveCoin"));
    EXPECT_FALSE(vel::PrefsStore::HasKey("SaveCoinmh"));
    EXPECT_TRUE(vel::PrefsStore::HasKey("SaveKeymh"));
    // This clears the whole store, including the integer written directly through PrefsStore.
    SLD::DeleteAllVar("unused");
    StartProcess();
    EXPECT_TRUE(vel::PrefsStore::Entries().empty());
}

}  // namespace
}  // namespace vel::test
