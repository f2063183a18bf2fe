// Vigenère check copies over a 67-character alphabet, and the stored-value gateway.
#include "game/state/SaveLoadData.hpp"

#include "platform/io/PrefsStore.hpp"

namespace vel {

namespace {
constexpr int kAlphabetSize = 67;
const char* const kCheckSuffix = "mh";
}  // namespace

// Digits, lower case, upper case, then ; - . , /  — fixed for all time.
const std::array<char, 67> SaveLoadData::banKyTu = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
    'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x',
    'y', 'z', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ';', '-', '.', ',', '/'};

int SaveLoadData::ViTriKyTu(char c) {
    for (int i = 0; i < kAlphabetSize; ++i) {
        if (banKyTu[static_cast<size_t>(i)] == c) return i;
    }
    return -1;
}

std::vector<int> SaveLoadData::ViTriPhanTuKhoa(const std::string& chuoi, const std::string& khoa) {
    const size_t n = chuoi.size();
    const size_t m = khoa.size();
    std::string stretched;
    if (m > n) {
        stretched = khoa.substr(0, n);
    } else if (m > 0) {
        // An empty key stretches to nothing: every shift stays 0.
        const size_t q = n / m;
        const size_t r = n - q * m;
        stretched.reserve(n);
        for (size_t i = 0; i < q; ++i) stretched += khoa;
        stretched += khoa.substr(0, r);
    }
    std::vector<int> k(n, 0);
    size_t c = 0;
    for (char ch : stretched) {
        const int t = ViTriKyTu(ch);
        if (t >= 0) k[c++] = t;
    }
    return k;
}

std::string SaveLoadData::MaHoaVigenere(const std::string& banro, const std::string& khoa) {
    const std::vector<int> k = ViTriPhanTuKhoa(banro, khoa);
    std::string result;
    result.reserve(banro.size());
    for (size_t i = 0; i < banro.size(); ++i) {
        const int j = ViTriKyTu(banro[i]);
        if (j < 0) continue;
        result += banKyTu[static_cast<size_t>((k[i] + j) % kAlphabetSize)];
    }
    return result;
}

std::string SaveLoadData::GiaiMaVigenere(const std::string& banma, const std::string& khoa) {
    const std::vector<int> k = ViTriPhanTuKhoa(banma, khoa);
    std::string result;
    result.reserve(banma.size());
    for (size_t i = 0; i < banma.size(); ++i) {
        const int j = ViTriKyTu(banma[i]);
        if (j < 0) continue;
        int t = j - k[i];
        if (t < 0) t += kAlphabetSize;
        result += banKyTu[static_cast<size_t>(t)];
    }
    return result;
}

bool SaveLoadData::SaveData(const std::string& varName, const std::string& data, bool MaHoa) {
    // A value the store refuses (far longer than any the game keeps) is not saved, and
    // the caller is told so; the stored pair stays as it was.
    if (!vel::PrefsStore::SetString(varName, data)) return false;
    if (MaHoa &&
        !vel::PrefsStore::SetString(varName + kCheckSuffix, MaHoaVigenere(data, khoaBiMat))) {
        return false;
    }
    return vel::PrefsStore::Save();
}

std::string SaveLoadData::LoadData(const std::string& varName, bool MaHoa) {
    std::string plain = vel::PrefsStore::GetString(varName, "");
    if (!MaHoa) return plain;
    const std::string check = vel::PrefsStore::GetString(varName + kCheckSuffix, "");
    if (plain.empty() || check.empty()) return {};
    if (GiaiMaVigenere(check, khoaBiMat) != plain) return {};
    return plain;
}

void SaveLoadData::DeleteVar(const std::string& varName) {
    vel::PrefsStore::DeleteKey(varName);
    vel::PrefsStore::DeleteKey(varName + kCheckSuffix);
    vel::PrefsStore::Save();
}

void SaveLoadData::DeleteAllVar(const std::string& /*varName*/) {
    vel::PrefsStore::DeleteAll();
    vel::PrefsStore::Save();
}

}  // namespace vel
