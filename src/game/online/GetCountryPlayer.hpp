// GetCountryPlayer: the player's country code — guessed from the device language and
// stored under "CodeCountry".
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vd {

class GetCountryPlayer : public vel::Behaviour<GetCountryPlayer> {
  public:
    // Storage key of the country code (read and written enciphered).
    std::string nameVarCodeCountry = "CodeCountry";

    // The country code of a system language, by the platform's language names; "Null"
    // for a language the table does not know.
    [[nodiscard]] static std::string ToCountryCode(const std::string& systemLanguage);
};

}  // namespace vd
