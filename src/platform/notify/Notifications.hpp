// Local notifications: cancel, schedule once, schedule repeating, all keyed by an id.
// The desktop delivers through the freedesktop notification service on the session bus
// and schedules with a transient systemd user timer (one unit per id), so a reminder
// fires with the game closed. Where neither exists it logs once and does nothing; the
// headless build keeps the schedule in the process only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vel::notify {

struct Notification {
    int id = 1;
    std::string appName = "Velmora Dash";
    std::string title, text;
    int red = 255, green = 68, blue = 68, alpha = 255;  // accent colour
    bool sound = true, vibrate = true, lights = true;
    std::string largeIcon = "app_icon";
};

enum class ExecuteMode { inexact, exact, exactAndAllowWhileIdle };

void Cancel(int id);
void SendNotification(const Notification& n, std::int64_t delaySeconds,
                      ExecuteMode mode = ExecuteMode::inexact);
void SendRepeatingNotification(const Notification& n, std::int64_t delaySeconds,
                               std::int64_t intervalSeconds);

// What this process has scheduled and not cancelled (interval 0: once).
struct Pending {
    Notification notification;
    std::int64_t delaySeconds = 0, intervalSeconds = 0;
};
[[nodiscard]] std::optional<Pending> PendingOf(int id);
// How many reminders this process has pending.
[[nodiscard]] int PendingCount();

// The headless build keeps schedules in the process and starts no timer.
void SetHeadless(bool headless);

// The transient systemd user unit of a reminder id ("velmora-reminder-1").
[[nodiscard]] std::string TimerUnit(int id);

}  // namespace vel::notify
