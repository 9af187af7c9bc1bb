// The sound card through SDL2: a callback on SDL's audio thread pulls frames from the mixer. It
// does nothing else, so nothing the game sees depends on when it runs.
#include <SDL.h>

#include <cstring>

#include "platform/audio/audio.h"

namespace bf {

namespace {

void pull(void* userdata, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(userdata);
  mixer->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

class SoundCard : public AudioDevice {
 public:
  ~SoundCard() override {
    if (id_ == 0) return;
    // Closing waits for the audio thread, so the mixer is never pulled after this.
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool start(Mixer& mixer, std::string& why) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio driver (") + SDL_GetError() + ")";
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string driverName = driver ? driver : "?";
    // The dummy driver opens but plays nowhere: no point running a thread for it.
    if (driverName == "dummy") {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      why = "audio driver \"dummy\"";
      return false;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = pull;
    want.userdata = &mixer;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the card takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      why = "no audio device on driver \"" + driverName + "\" (" + SDL_GetError() + ")";
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    id_ = id;
    description_ = "driver \"" + driverName + "\", " + std::to_string(have.freq) + " Hz, " +
                   std::to_string(have.samples) + "-frame blocks";
    SDL_PauseAudioDevice(id, 0);
    return true;
  }

  std::string describe() const override { return description_; }

 private:
  SDL_AudioDeviceID id_ = 0;
  std::string description_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSoundCard() { return std::make_unique<SoundCard>(); }

}  // namespace bf
