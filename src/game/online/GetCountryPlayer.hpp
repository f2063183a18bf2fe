// GetCountryPlayer: the player's country code — guessed from the device language and
// stored under "CodeCountry", then replaced by the country of the device's position when
// the player allows location access.
#pragma once

#include "platform/core/Component.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vel {

class GetCountryPlayer : public vel::Behaviour<GetCountryPlayer> {
  public:
    // Storage key of the country code (read and written enciphered).
    std::string nameVarCodeCountry = "CodeCountry";

    // The country code of a system language, by the platform's language names; "Null"
    // for a language the table does not know.
    [[nodiscard]] static std::string ToCountryCode(const std::string& systemLanguage);
    // The code as the leaderboard takes it: two Latin letters, upper case. Nothing for
    // anything else, which must never be stored: the server refuses every score post
    // that carries it.
    [[nodiscard]] static std::optional<std::string> ValidCountryCode(std::string_view code);

    GetCountryPlayer();
    // Stores the language guess when no code is stored yet, then starts the location
    // lookup when the player has allowed location access.
    void Start() override;

    // The lookup address of a position on the reverse-geocoding service.
    [[nodiscard]] static std::string GeocodeUrl(float latitude, float longitude);
    // The country's short name in a reverse-geocoding XML reply: status "OK", then the
    // first address component of the first result whose type is "country". Nothing
    // when the reply is unreadable, not "OK", names no country or gives a short name
    // that is not a two-letter code.
    [[nodiscard]] static std::optional<std::string> CountryFromGeocodeReply(const std::string& xml);

  private:
    // Waits up to 20 s for a position fix, looks it up, and stores the country found.
    vel::Routine LocationRoutine();
};

}  // namespace vel
