// LocationService: the desktop build's service, which has no position source.
#include "platform/net/LocationService.hpp"

namespace vel {

namespace {

// No position source on the desktop: never enabled, and a start fails at once.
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

}  // namespace

LocationService& LocationService::Get() {
    static DisabledLocationService platform;
    return g_installed ? *g_installed : platform;
}

void LocationService::Set(LocationService* service) {
    g_installed = service;
}

}  // namespace vel
