// LocationService: the device's position fixes, behind a narrow interface. The desktop
// game asks GeoClue2 over D-Bus when the desktop offers it; the headless build (and
// anything that has not turned the desktop's on) has no position source and reports
// itself disabled.
#pragma once

namespace vel {

class LocationService {
  public:
    enum class Status { Stopped, Initializing, Running, Failed };

    virtual ~LocationService() = default;

    // Whether the player has allowed location access on the device.
    [[nodiscard]] virtual bool IsEnabledByUser() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual Status status() const = 0;
    // The last fix; meaningful while Running.
    [[nodiscard]] virtual float latitude() const = 0;
    [[nodiscard]] virtual float longitude() const = 0;

    // The service in use: the platform's, or the one a test installed.
    [[nodiscard]] static LocationService& Get();
    // Installs `service` (not owned); nullptr puts the platform's back.
    static void Set(LocationService* service);
    // Lets the platform's service use the desktop's location (the window build).
    static void UseDesktop(bool use);
};

}  // namespace vel
