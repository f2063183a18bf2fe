// The sound card: opened by the window build, never by the headless build.
#pragma once

namespace vel {

class AudioClip;
class AudioSource;

// With no open device every source runs "silently" on the real-time clock, so game
// logic that asks whether a source is busy behaves the same with and without sound.
class AudioDevice {
  public:
    // Opens the default output; false (and a log line) when none opens. Safe to call
    // again after Close().
    static bool Open();
    // Releases every source and buffer on the device; sources keep their settings and
    // fall back to the silent clock.
    static void Close();
    [[nodiscard]] static bool isOpen();

    // Master gain of everything the listener hears, 0..1.
    static void SetMasterVolume(float volume);

    // Module side: buffers and sources made on the device are tracked so Close()
    // can release them.
    static unsigned BufferFor(AudioClip& clip);
    static void ForgetClip(AudioClip& clip);
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

}  // namespace vel
