// DailyRecordFetch: fetching the day's mission or letter challenge record from the
// leaderboard server, and deciding whether it is something new to offer.
#pragma once

#include "platform/core/Routine.hpp"

#include <string>

namespace vel {

enum class DailyRecordKind { Missions, Challenge };

class DailyRecordFetch {
  public:
    DailyRecordFetch() = delete;

    // "MissionsTovi" or "ChallengeTovi".
    [[nodiscard]] static const char* Table(DailyRecordKind kind);
    // 6 for a mission record, 5 for a challenge record.
    [[nodiscard]] static int FieldCount(DailyRecordKind kind);
    // Neither "null" nor empty, and exactly FieldCount fields separated by ";".
    [[nodiscard]] static bool IsValid(DailyRecordKind kind, const std::string& reply);
    // A valid reply that is not the record completed earlier today becomes the offered
    // record (dataMissionsNew / dataChallengeNew) and true is returned. Anything else
    // changes nothing and gives false: the controller shows its no-record look.
    static bool TakeReply(DailyRecordKind kind, const std::string& reply);

    // Posts the table name to the kind's endpoint (polled like every leaderboard request),
    // then TakeReply; `*offered` gets its result. Run as a child routine of the controller,
    // which then shows the offer (and takes it at once while autoGet… is set) or its
    // load-failure look.
    [[nodiscard]] static vel::Routine Run(DailyRecordKind kind, float requestTime, float maxTime,
                                          bool* offered);
};

}  // namespace vel
