#pragma once
// A sound sink that plays nothing and keeps what it was given.

#include <memory>
#include <vector>

#include "dbui/sound_player.h"

namespace dbui::testing {

struct PlayedSounds {
    std::vector<WaveSound> sounds;
    std::function<void()> pendingDone;
    bool playing = false;
    // Ends the sound that plays, as the device does when the last sample has gone out.
    void Finish() {
        playing = false;
        if (auto done = std::move(pendingDone)) {
            done();
        }
    }
};

class FakeSoundSink final : public SoundSink {
  public:
    explicit FakeSoundSink(PlayedSounds& played) : played_(played) {}
    bool Play(const WaveSound& sound, std::function<void()> done) override {
        played_.sounds.push_back(sound);
        played_.pendingDone = std::move(done);
        played_.playing = true;
        return true;
    }
    void Stop() override {
        played_.pendingDone = nullptr;
        played_.playing = false;
    }
    bool IsPlaying() const override { return played_.playing; }

  private:
    PlayedSounds& played_;
};

// Installs the fake for every sink made while it lives.
class FakeSoundOutput {
  public:
    FakeSoundOutput() : scope_([this] { return std::make_unique<FakeSoundSink>(played); }) {}
    PlayedSounds played;

  private:
    ScopedSoundSinkFactory scope_;
};

}  // namespace dbui::testing
