// LocationService: the desktop's position from GeoClue2 on the system bus (sd-bus), when
// the desktop offers it; otherwise a service that is never enabled.
#include "platform/net/LocationService.hpp"

#include "platform/io/Log.hpp"

#include <systemd/sd-bus.h>

#include <string>

namespace vel {

namespace {

// Finds the desktop's position through blocking D-Bus calls to GeoClue2, with a stand-by service
// that has no position at all. Start opens a bus connection, obtains a client object and starts
// it; after that, progress is made only when status() is called, which looks for a fix while the
// service is initializing. Once a fix is read the coordinates stay as they are until another Start
// finds a new one. Two file-level variables decide which service callers get: an installed one
// comes first, then the desktop's if it is switched on.
constexpr const char* kArea = "Location";
constexpr const char* kGeoClue = "org.freedesktop.GeoClue2";

// GeoClue2: a client of the manager, asked for country accuracy; the first fix it
// publishes is read from its Location object.
class GeoClueLocationService final : public LocationService {
  public:
    // Also stops the GeoClue2 client if a connection is still open, so leaving without Stop() ends
    // the session properly.
    ~GeoClueLocationService() override { Close(); }

    bool IsEnabledByUser() const override {
        // The bus is asked once per object and the answer kept, a failed connection included, so a
        // GeoClue2 installed later goes unnoticed until the next run.
        if (checked_) return offered_;
        checked_ = true;
        sd_bus* bus = nullptr;
        if (sd_bus_open_system(&bus) < 0) return offered_ = false;
        sd_bus_error error{};  // all null, as SD_BUS_ERROR_NULL (a C compound literal) spells it
        // Stays null when the call fails; sd-bus accepts null in unref, so the clean-up needs no
        // branch.
        sd_bus_message* reply = nullptr;
        // The desktop offers it when the service runs or can be started on demand.
        int has = 0;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                               kGeoClue) >= 0)
            sd_bus_message_read(reply, "b", &has);
        sd_bus_message_unref(reply);
        reply = nullptr;
        // Asked only when nobody owns the name now: a service that D-Bus can start on demand
        // counts as offered too.
        if (!has && sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "ListActivatableNames", &error,
                                       &reply, "") >= 0) {
            if (sd_bus_message_enter_container(reply, 'a', "s") > 0) {
                const char* name = nullptr;
                while (sd_bus_message_read(reply, "s", &name) > 0)
                    if (std::string(name) == kGeoClue) has = 1;
            }
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        sd_bus_unref(bus);
        offered_ = has != 0;
        if (!offered_) log::Info(kArea, "no GeoClue2 on this desktop");
        return offered_;
    }

    void Start() override {
        // Drops an earlier session first, so calling Start twice neither leaks the connection nor
        // leaves the old client running.
        Close();
        // Failed is set in advance, so the early return below already reports the right status;
        // only the end of the method changes it to Initializing.
        status_ = Status::Failed;
        if (sd_bus_open_system(&bus_) < 0) return;
        sd_bus_error error{};  // all null, as SD_BUS_ERROR_NULL (a C compound literal) spells it
        sd_bus_message* reply = nullptr;
        const char* path = nullptr;
        if (sd_bus_call_method(bus_, kGeoClue, "/org/freedesktop/GeoClue2/Manager",
                               "org.freedesktop.GeoClue2.Manager", "GetClient", &error, &reply,
                               "") < 0 ||
            sd_bus_message_read(reply, "o", &path) < 0) {
            Fail("GetClient", error);
            sd_bus_message_unref(reply);
            return;
        }
        // The path points into the reply, so it is copied before the reply is released.
        client_ = path;
        sd_bus_message_unref(reply);
        const char* iface = "org.freedesktop.GeoClue2.Client";
        // The properties are set before the client's Start call, so it runs with them from the
        // beginning. The chain stops at the first failure, and that step's error is the one
        // logged.
        if (sd_bus_set_property(bus_, kGeoClue, client_.c_str(), iface, "DesktopId", &error, "s",
                                "velmora") < 0 ||
            sd_bus_set_property(bus_, kGeoClue, client_.c_str(), iface, "RequestedAccuracyLevel",
                                &error, "u", 1u) < 0 ||
            sd_bus_call_method(bus_, kGeoClue, client_.c_str(), iface, "Start", &error, nullptr,
                               "") < 0) {
            Fail("Start", error);
            return;
        }
        sd_bus_error_free(&error);
        status_ = Status::Initializing;
    }

    void Stop() override {
        Close();
        status_ = Status::Stopped;
    }

    Status status() const override {
        // A fix is noticed only here, so a caller must keep asking for the status until it leaves
        // Initializing. The cast is needed because the interface makes this query const while
        // polling changes the object.
        if (status_ == Status::Initializing) const_cast<GeoClueLocationService*>(this)->Poll();
        return status_;
    }
    float latitude() const override { return latitude_; }
    float longitude() const override { return longitude_; }

  private:
    // Reads the client's Location; a fix other than "/" makes the service run.
    void Poll() {
        // Works through the messages already queued on the connection; a result of 0 or below
        // means nothing is left or the connection failed, and a failed one shows up in the
        // property read below.
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_error error{};  // all null, as SD_BUS_ERROR_NULL (a C compound literal) spells it
        sd_bus_message* reply = nullptr;
        const char* location = nullptr;
        if (sd_bus_get_property(bus_, kGeoClue, client_.c_str(), "org.freedesktop.GeoClue2.Client",
                                "Location", &error, &reply, "o") < 0 ||
            sd_bus_message_read(reply, "o", &location) < 0) {
            sd_bus_message_unref(reply);
            Fail("Location", error);
            return;
        }
        // Copied for the same reason as the client path: the text lives in the reply, which is
        // released next.
        const std::string at = location ? location : "/";
        sd_bus_message_unref(reply);
        if (at == "/") return;  // no fix yet
        double lat = 0, lon = 0;
        const char* iface = "org.freedesktop.GeoClue2.Location";
        // Both values go into locals first, so a failure on the second one leaves the stored
        // coordinates untouched.
        if (sd_bus_get_property_trivial(bus_, kGeoClue, at.c_str(), iface, "Latitude", &error, 'd',
                                        &lat) < 0 ||
            sd_bus_get_property_trivial(bus_, kGeoClue, at.c_str(), iface, "Longitude", &error, 'd',
                                        &lon) < 0) {
            Fail("Latitude", error);
            return;
        }
        sd_bus_error_free(&error);
        latitude_ = static_cast<float>(lat);
        longitude_ = static_cast<float>(lon);
        status_ = Status::Running;
    }

    // Logs the step, frees the error and marks the service Failed. The connection stays open until
    // the next Close, which Start, Stop and the destructor all call. When sd-bus gave no message
    // the log just says "failed".
    void Fail(const char* step, sd_bus_error& error) {
        log::Info(kArea, "GeoClue2 {}: {}", step, error.message ? error.message : "failed");
        sd_bus_error_free(&error);
        status_ = Status::Failed;
    }

    void Close() {
        if (!bus_) return;
        // client_ is empty when GetClient did not succeed, and then there is nothing to stop. The
        // result is ignored because the connection is closed either way.
        if (!client_.empty())
            sd_bus_call_method(bus_, kGeoClue, client_.c_str(), "org.freedesktop.GeoClue2.Client",
                               "Stop", nullptr, nullptr, "");
        client_.clear();
        // sd-bus returns null here, which makes a second Close do nothing.
        bus_ = sd_bus_flush_close_unref(bus_);
    }

    mutable bool checked_ = false;
    mutable bool offered_ = false;
    sd_bus* bus_ = nullptr;
    std::string client_;
    Status status_ = Status::Stopped;
    float latitude_ = 0.0f, longitude_ = 0.0f;
};

// No position source: never enabled, and a start fails at once.
class DisabledLocationService final : public LocationService {
  public:
    bool IsEnabledByUser() const override { return false; }
    void Start() override { status_ = Status::Failed; }
    void Stop() override { status_ = Status::Stopped; }
    Status status() const override { return status_; }
    float latitude() const override { return 0.0f; }
    float longitude() const override { return 0.0f; }

  private:
    Status status_ = Status::Stopped;
};

LocationService* g_installed = nullptr;
bool g_desktop = false;

}  // namespace

LocationService& LocationService::Get() {
    // Both objects are built on the first call whichever one is returned, which costs little:
    // neither touches the bus until it is used.
    static GeoClueLocationService desktop;
    static DisabledLocationService none;
    if (g_installed) return *g_installed;
    return g_desktop ? static_cast<LocationService&>(desktop) : none;
}

void LocationService::UseDesktop(bool use) {
    // Changes only what later Get() calls return; a reference obtained earlier keeps its service,
    // and a running one is not stopped.
    g_desktop = use;
}

void LocationService::Set(LocationService* service) {
    // Only the pointer is kept, so the object must outlive its time here; pass nullptr before
    // destroying it.
    g_installed = service;
}

}  // namespace vel
