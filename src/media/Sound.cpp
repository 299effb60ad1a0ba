// Sound playback. The sound device joins as the media code is built; until then nothing plays.
#include "media/Sound.h"

namespace hovk {

void InitSoundFiles(Client& client) {
    GameState& state = client.state;
    const std::string common = client.platform.program_folder + "/../common/";
    const char* names[] = {"", "music/majiang.wav", "music/dapai.wav", "music/qupai.wav", "music/xipai.wav",
                           "music/zhise.wav", "music/tishi.wav", "corvel/change.wav"};
    for (int i = 1; i <= 7; ++i) state.SoundFiles[i] = common + names[i];
    state.VoiceFolder = common + "corvel/";
}

void InitSound(Client&, Form&) {}
void PlaySoundFile(Client&, const std::string&, int16_t) {}
void StopSound(Client&) {}
void StopMusic(Client&) {}
void SetSoundVolume(Client&, int32_t) {}
void PlayVoice(Client&, const std::string&, int16_t) {}

}  // namespace hovk
