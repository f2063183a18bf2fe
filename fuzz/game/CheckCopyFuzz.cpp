// libFuzzer target: the check-copy cipher on any key and text, and the gateway that
// accepts a stored value only when its check copy agrees.
#include "game/state/SaveLoadData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using vel::SaveLoadData;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The text with every character outside the alphabet removed.
std::string AlphabetOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (SaveLoadData::ViTriKyTu(c) >= 0) out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

// Input: one byte giving the key's length, the key, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + keyLength),
                           size - 1 - keyLength);

    Check(SaveLoadData::ViTriPhanTuKhoa(text, key).size() == text.size());
    const std::string sealed = SaveLoadData::MaHoaVigenere(text, key);
    const std::string kept = AlphabetOnly(text);
    Check(sealed.size() == kept.size());
    Check(AlphabetOnly(sealed) == sealed);
    // A text of alphabet characters comes back whole, whatever the key.
    if (kept == text) {
        Check(SaveLoadData::GiaiMaVigenere(sealed, key) == text);
    }
    (void)SaveLoadData::GiaiMaVigenere(text, key);

    // The gateway: a value passes only with its own check copy.
    vel::PrefsStore::Close();
    SaveLoadData::khoaBiMat = key;
    SaveLoadData::SaveData("Value", text, true);
    const std::string loaded = SaveLoadData::LoadData("Value", true);
    Check(loaded.empty() || loaded == text);
    if (!text.empty() && kept == text) Check(loaded == text);
    vel::PrefsStore::SetString("Valuemh", text);
    const std::string forged = SaveLoadData::LoadData("Value", true);
    Check(forged.empty() || forged == text);
    return 0;
}
