#pragma once
// Plays sounds of the plant encyclopaedia.
//
// A SoundSink takes decoded samples with their format and plays them once, calling `done` when
// the last sample has gone out (or at once when it cannot play). The sink in use is the
// default output device through Qt Multimedia; on a machine without an output device Play
// answers false and nothing else happens. Tests put in a sink of their own.

#include <functional>
#include <memory>
#include <string>

#include "dbui/wave_sound.h"

namespace dbui {

class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // Starts playing; false when the sound cannot be played here (no device, a format the
    // device refuses). A sound already playing stops first. `done` runs on the event loop.
    virtual bool Play(const WaveSound& sound, std::function<void()> done) = 0;
    // Stops at once; `done` is not called.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

// A new sink of the installed kind: the factory a test installed, else the default device.
std::unique_ptr<SoundSink> MakeSoundSink();
// The sink on the default output device, whatever factory is installed.
std::unique_ptr<SoundSink> MakeDeviceSoundSink();

using SoundSinkFactory = std::function<std::unique_ptr<SoundSink>()>;
// Installs a factory for the lifetime of the object; the previous one returns afterwards.
class ScopedSoundSinkFactory {
  public:
    explicit ScopedSoundSinkFactory(SoundSinkFactory factory);
    ~ScopedSoundSinkFactory();
    ScopedSoundSinkFactory(const ScopedSoundSinkFactory&) = delete;
    ScopedSoundSinkFactory& operator=(const ScopedSoundSinkFactory&) = delete;

  private:
    SoundSinkFactory previous_;
};

// Reads a WAV file and plays it on the sink; false when the file is missing, is no playable
// WAV, or the sink refuses it.
bool PlayWaveFile(SoundSink& sink, const std::string& path, std::function<void()> done = {});

}  // namespace dbui
