// libFuzzer target: the URL-encoded form parser and the field cleaning behind it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/leaderboard/FormParser.hpp"
#include "server/leaderboard/InputRules.hpp"

using namespace vel::leaderboard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const FormResult result = FormParser().Parse(input);
    if (result.form) {
        for (const auto& [key, value] : result.form->fields()) {
            // Whatever the parser lets through, the cleaned text never breaks a ranking line.
            if (auto cleaned = CleanText(value, 32)) {
                if (cleaned->find_first_of(";\n\r") != std::string::npos) {
                    __builtin_trap();
                }
            }
            (void)ParseCount(value, 1000000000);
            (void)NormalizeCountry(value);
            (void)NormalizeAvatar(value, 512);
            (void)HtmlEscape(key);
        }
    }
    return 0;
}
