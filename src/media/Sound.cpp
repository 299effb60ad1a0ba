// Sound playback. Music and action sounds share one channel, so each action sound ends what
// played before it, the music included; each seat speaks on a voice channel of its own.
// A failure on the shared channel switches the action sounds off; voices fail quietly.
#include "media/Sound.h"

#include <algorithm>
#include <string_view>

#include "platform/SoundDevice.h"

namespace hovk {

namespace {

constexpr int32_t VoiceVolume = -800;

bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string VoicePackFolder(const Client& client) { return client.platform.program_folder + "/../common/corvel/"; }

bool HasVoicePackVoice(const PlayerProfile& speaker) {
    return speaker.VoiceGroup.size() == 2 && Digits(speaker.VoiceGroup) && speaker.VoiceVariant.size() == 2 &&
           Digits(speaker.VoiceVariant) && speaker.Gender <= 9 && speaker.VoiceStyle <= 9;
}

std::string VoiceFileName(const GameState& state, const PlayerProfile& speaker, const std::string& suffix) {
    const std::string_view number = suffix.starts_with('a') ? std::string_view(suffix).substr(1) : suffix;
    if (!HasVoicePackVoice(speaker) || !Digits(number)) return "";
    return state.VoiceFolder + "v" + speaker.VoiceGroup + speaker.VoiceVariant + std::to_string(speaker.Gender) +
           std::to_string(speaker.VoiceStyle) + suffix + ".wav";
}

void InitSoundFiles(Client& client) {
    GameState& state = client.state;
    const std::string common = client.platform.program_folder + "/../common/";
    const char* names[] = {"", "music/majiang.wav", "music/dapai.wav", "music/qupai.wav", "music/xipai.wav",
                           "music/zhise.wav", "music/tishi.wav", "corvel/change.wav"};
    for (int i = SoundMusic; i <= SoundBaoChange; ++i) state.SoundFiles[i] = common + names[i];
    state.VoiceFolder = VoicePackFolder(client);
}

void InitSound(Client& client, Form&) {
    if (!client.platform.sound().Open()) client.state.SoundOn = False;
}

void PlaySoundFile(Client& client, const std::string& path, int16_t looped) {
    if (path.empty()) return;
    SoundDevice& device = client.platform.sound();
    constexpr SoundChannel shared = SoundChannel::Shared;
    if (device.HasSound(shared) && !(device.Stop(shared) && device.Release(shared))) {
        client.state.SoundOn = False;
        return;
    }
    // A file that cannot be read plays nothing; the music it replaced stays ended.
    if (!device.Load(shared, path)) return;
    device.Play(shared, looped != 0);
}

void StopSound(Client& client) {
    SoundDevice& device = client.platform.sound();
    constexpr SoundChannel shared = SoundChannel::Shared;
    if (!device.HasSound(shared)) return;
    if (!(device.Stop(shared) && device.Rewind(shared))) client.state.SoundOn = False;
}

// The music never plays anywhere but on the shared channel, so there is no other player to stop.
void StopMusic(Client&) {}

void SetSoundVolume(Client& client, int32_t level) {
    SoundDevice& device = client.platform.sound();
    if (level < 0 || level > FullVolume || !device.HasSound(SoundChannel::Shared)) return;
    if (!device.SetVolume(SoundChannel::Shared, level - FullVolume)) client.state.SoundOn = False;
}

void StartBackgroundMusic(Client& client) {
    PlaySoundFile(client, client.state.SoundFiles[SoundMusic], True);
    SetSoundVolume(client, FullVolume);
}

void PlayVoice(Client& client, const std::string& path, int16_t channel) {
    if (path.empty() || channel < 0 || channel > 3) return;
    SoundDevice& device = client.platform.sound();
    const SoundChannel voice = VoiceChannel(channel);
    // Each step is tried whatever the one before did; a voice never changes the switches.
    if (device.HasSound(voice)) {
        device.Stop(voice);
        device.Release(voice);
    }
    // The volume is set before the clip starts, so that its first moments are not heard at full
    // volume before they are turned down.
    device.Load(voice, path);
    device.SetVolume(voice, VoiceVolume);
    device.Play(voice, false);
}

}  // namespace hovk
