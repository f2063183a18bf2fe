// DailyRecordFetch: the request and the validity rules of daily records.
#include "game/online/DailyRecordFetch.hpp"

#include "game/online/WebRequest.hpp"
#include "game/state/Modules.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <cassert>

namespace vel {

// Fetches a daily record and decides whether to offer it. Run posts the kind's table name, waits
// for the reply and passes its text to TakeReply, which checks the form, compares it with the
// finished record and stores it in Modules for that kind.
const char* DailyRecordFetch::Table(DailyRecordKind kind) {
    return kind == DailyRecordKind::Missions ? "MissionsTovi" : "ChallengeTovi";
}

int DailyRecordFetch::FieldCount(DailyRecordKind kind) {
    return kind == DailyRecordKind::Missions ? 6 : 5;
}

bool DailyRecordFetch::IsValid(DailyRecordKind kind, const std::string& reply) {
    if (reply.empty() || reply == "null") return false;
    // Separators plus one, so empty fields count too: "a;;c;d;e" has four separators and makes
    // five fields, the number a challenge needs.
    const auto fields = std::count(reply.begin(), reply.end(), ';') + 1;
    return fields == FieldCount(kind);
}

bool DailyRecordFetch::TakeReply(DailyRecordKind kind, const std::string& reply) {
    if (!IsValid(kind, reply)) return false;
    const bool missions = kind == DailyRecordKind::Missions;
    // While the kind's new-day flag is set, even a reply equal to the old record is offered.
    const bool newDay = missions ? Modules::newMissions : Modules::newChallenge;
    const std::string& old = missions ? Modules::dataMissionsOld : Modules::dataChallengeOld;
    // Completed today and still the server's record: nothing new until tomorrow.
    if (!newDay && reply == old) return false;
    (missions ? Modules::dataMissionsNew : Modules::dataChallengeNew) = reply;
    return true;
}

vel::Routine DailyRecordFetch::Run(DailyRecordKind kind, float requestTime, float maxTime,
                                   bool* offered) {
    assert(offered && "DailyRecordFetch::Run needs somewhere to put its result");
    const std::string& url =
        kind == DailyRecordKind::Missions ? Modules::linkGetMissions : Modules::linkGetChallenge;
    vel::HttpForm form;
    form.Add("table", Table(kind));
    WebReply reply;
    // The reply lives in the coroutine's frame across the wait; `offered` belongs to the caller
    // and must outlive the routine.
    co_await WebRequest::Post(url, std::move(form), requestTime, maxTime, &reply);
    *offered = TakeReply(kind, reply.text);
    if (!*offered) {
        vel::log::Debug("Online", "no new {} record", Table(kind));
    }
}

}  // namespace vel
