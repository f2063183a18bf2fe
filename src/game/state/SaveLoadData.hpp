// SaveLoadData: the gateway between stored game values and the preference store,
// writing each value with an enciphered check copy and accepting it only when both agree.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vel {

class SaveLoadData {
  public:
    SaveLoadData() = delete;

    // Key used before LoadDataSave swaps in the device's own one. Nothing is read or
    // written with it; it only gives the cipher a defined state at process start.
    static constexpr const char* kInitialKey = "Vlm0ra";
    // The cipher key: the first five characters of the device identifier once
    // Modules::LoadDataSave has run. Built at run time, never stored.
    static inline std::string khoaBiMat = kInitialKey;
    // The cipher alphabet. Its order is part of every stored check copy: never change it.
    static const std::array<char, 67> banKyTu;

    // Index of `c` in banKyTu, or -1 when the character is not in the alphabet.
    [[nodiscard]] static int ViTriKyTu(char c);
    // The key stretched to the length of `chuoi`, as alphabet positions. Key characters
    // outside the alphabet are skipped, which leaves the last entries 0.
    [[nodiscard]] static std::vector<int> ViTriPhanTuKhoa(const std::string& chuoi,
                                                          const std::string& khoa);
    // Shifts every alphabet character forward by the key; other characters are dropped.
    [[nodiscard]] static std::string MaHoaVigenere(const std::string& banro,
                                                   const std::string& khoa);
    [[nodiscard]] static std::string GiaiMaVigenere(const std::string& banma,
                                                    const std::string& khoa);

    // Stores `data` under `varName` (and its check copy under varName + "mh" when
    // `MaHoa`), then flushes. Returns false when the flush did not reach the disk (the
    // value still holds in memory for this process; the store has logged why), or when
    // the store refused a value too long to keep (nothing changed).
    static bool SaveData(const std::string& varName, const std::string& data, bool MaHoa);
    // The stored value, or "" when absent or (with `MaHoa`) when its check fails.
    [[nodiscard]] static std::string LoadData(const std::string& varName, bool MaHoa);
    // Removes the value and its check copy; flushes.
    static void DeleteVar(const std::string& varName);
    // Removes every entry of the store; flushes. The argument is not used.
    static void DeleteAllVar(const std::string& varName = {});
};

}  // namespace vel
