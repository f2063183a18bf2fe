// Local notifications on the desktop: systemd-run timers that call the notification
// service over D-Bus (busctl), started without a shell.
#include "platform/notify/Notifications.hpp"

#include "platform/io/Log.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

// Each request is stored in g_pending under its id and, unless headless or without the needed
// tools, becomes a systemd user timer whose command line is a complete D-Bus call. The timer
// belongs to systemd, while g_pending starts empty in each run, so the two can differ. Only the id
// ties them together, through the unit name made from it. Schedule stops the old timer before
// starting a new one, and Cancel drops both record and timer.
extern char** environ;

namespace vel::notify {

namespace {

constexpr const char* kArea = "Notify";
bool g_headless = false;
std::map<int, Pending> g_pending;

// The first executable named `name` on PATH, or empty.
std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" the first pass takes characters 0 to 7 and the second starts at 9 and
    // runs to the end. A trailing colon leaves start equal to the size, where substr still gives
    // an empty string.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            std::string file = dir + "/" + name;
            if (::access(file.c_str(), X_OK) == 0) return file;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// The user's session bus, where systemd --user and the notification service listen.
bool HasSessionBus() {
    // A non-empty address is accepted without connecting; otherwise a file named bus in the
    // runtime directory is enough.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        struct stat st {};
        return ::stat((std::string(r) + "/bus").c_str(), &st) == 0;
    }
    return false;
}

struct Tools {
    std::string systemdRun, systemctl, busctl;
    bool ok = false;
};

const Tools& tools() {
    // Built on the first call and kept, so the search and its log line happen once. Tools or a bus
    // that appear later are not noticed until the next run.
    static const Tools t = [] {
        Tools t;
        t.systemdRun = FindProgram("systemd-run");
        t.systemctl = FindProgram("systemctl");
        t.busctl = FindProgram("busctl");
        t.ok =
            !t.systemdRun.empty() && !t.systemctl.empty() && !t.busctl.empty() && HasSessionBus();
        if (!t.ok)
            log::Info(kArea,
                      "no systemd user session or notification tools here: reminders stay off");
        return t;
    }();
    return t;
}

// Runs a program with exactly these arguments (no shell) and waits; its exit code, or -1.
int Run(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the child's start, and the list must end in a
    // null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] has to be the full path FindProgram returned.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal has no exit code and counts as -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopTimer(int id) {
    const Tools& t = tools();
    if (!t.ok) return;
    // No error when there is none to stop.
    Run({t.systemctl, "--user", "--quiet", "stop", TimerUnit(id) + ".timer"});
}

void StartTimer(const Notification& n, std::int64_t delay, std::int64_t interval,
                ExecuteMode mode) {
    const Tools& t = tools();
    if (!t.ok) return;
    std::vector<std::string> args = {t.systemdRun,
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--unit=" + TimerUnit(n.id),
                                     "--description=" + n.appName + " reminder",
                                     "--on-active=" + std::to_string(delay) + "s",
                                     std::string("--timer-property=AccuracySec=") +
                                         (mode == ExecuteMode::inexact ? "1min" : "1s")};
    // The first firing comes from --on-active; this one counts from the last activation of the
    // started unit. Delay 60 and interval 3600 fire after a minute, then about hourly.
    if (interval > 0) args.push_back("--on-unit-active=" + std::to_string(interval) + "s");
    // The notification call: org.freedesktop.Notifications.Notify(app, replaces 0, icon,
    // summary, body, no actions, hints, default expiry).
    const std::vector<std::string> notify = {t.busctl,
                                             "--user",
                                             "call",
                                             "org.freedesktop.Notifications",
                                             "/org/freedesktop/Notifications",
                                             "org.freedesktop.Notifications",
                                             "Notify",
                                             "susssasa{sv}i",
                                             n.appName,
                                             "0",
                                             n.largeIcon,
                                             n.title,
                                             n.text,
                                             "0",
                                             n.sound ? "1" : "0"};
    // Ends systemd-run's own options, so that the --user after busctl goes to busctl.
    args.push_back("--");
    args.insert(args.end(), notify.begin(), notify.end());
    // busctl reads a count before the entries of an array or dictionary. With sound the hints
    // count is 1, so exactly one entry must follow: key, value type, value. Without sound it is 0
    // and the expiry comes next.
    if (n.sound) {
        args.push_back("sound-name");
        args.push_back("s");
        args.push_back("message-new-instant");
    }
    args.push_back("-1");
    const int code = Run(args);
    if (code != 0) {
        log::Warn(kArea, "systemd-run could not schedule reminder {} (exit {})", n.id, code);
        return;
    }
    log::Info(kArea, "reminder {} scheduled as the user timer {}.timer", n.id, TimerUnit(n.id));
}

void Schedule(const Notification& n, std::int64_t delay, std::int64_t interval, ExecuteMode mode) {
    // Zero and negative delays become one second, in the record as well as in the timer.
    if (delay < 1) delay = 1;
    // A second request with the same id replaces the first, so PendingCount does not grow.
    g_pending[n.id] = Pending{n, delay, interval};
    if (g_headless) {
        log::Info(kArea, "reminder {} due in {} s (headless: kept in the process)", n.id, delay);
        return;
    }
    // Both timers would carry the same unit name, and systemd-run cannot create a unit whose name
    // is still in use.
    StopTimer(n.id);
    StartTimer(n, delay, interval, mode);
}

}  // namespace

// Starting and stopping both rely on this name. Changing its form would leave timers from an
// earlier run out of Cancel's reach.
std::string TimerUnit(int id) {
    return "velmora-reminder-" + std::to_string(id);
}

void SetHeadless(bool headless) {
    g_headless = headless;
}

void Cancel(int id) {
    g_pending.erase(id);
    // Runs even when the id has no record, which also stops a timer left by an earlier run.
    if (!g_headless) StopTimer(id);
}

void SendNotification(const Notification& n, std::int64_t delaySeconds, ExecuteMode mode) {
    Schedule(n, delaySeconds, 0, mode);
}

void SendRepeatingNotification(const Notification& n, std::int64_t delaySeconds,
                               std::int64_t intervalSeconds) {
    Schedule(n, delaySeconds, intervalSeconds, ExecuteMode::inexact);
}

std::optional<Pending> PendingOf(int id) {
    const auto it = g_pending.find(id);
    if (it == g_pending.end()) return std::nullopt;
    return it->second;
}

int PendingCount() {
    return static_cast<int>(g_pending.size());
}

}  // namespace vel::notify
