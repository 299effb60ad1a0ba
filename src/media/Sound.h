// Music, action sounds and voices: one shared channel for music and action sounds, one voice
// channel per seat.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

// The entries of SoundFiles.
enum SoundFile : int {
    SoundMusic = 1,
    SoundDiscard = 2,
    SoundDeal = 3,
    SoundShuffle = 4,
    SoundDice = 5,
    SoundWarning = 6,
    SoundBaoChange = 7,
};
inline constexpr int32_t FullVolume = 3000;

// The voice-pack folder: "../common/corvel/" beside the program's folder.
std::string VoicePackFolder(const Client& client);
// Fills SoundFiles and VoiceFolder from the program's folder.
void InitSoundFiles(Client& client);
// Opens the platform's sound device for `form`'s window; a failure switches SoundOn off.
void InitSound(Client& client, Form& form);
// Plays a wave file on the shared channel, once or looped (`looped` not 0). An empty path
// names no sound: the channel is left as it is.
void PlaySoundFile(Client& client, const std::string& path, int16_t looped);
void StopSound(Client& client);
void StopMusic(Client& client);
// 0..3000; 3000 is full volume.
void SetSoundVolume(Client& client, int32_t level);
// The background music from its start, looped, at full volume, on the shared channel.
void StartBackgroundMusic(Client& client);
// Plays a voice clip once on channel 0..3 (the speaker's RelativeSeat); an empty path, like a
// channel outside them, plays nothing.
void PlayVoice(Client& client, const std::string& path, int16_t channel);
// True when the profile names a voice of the pack's shape: a group and a variant of two decimal
// digits each, a gender and a style of one. The group, the variant and the gender come from the
// wire; any other value could make a name that leaves the voice folder or that names another
// voice's clip.
bool HasVoicePackVoice(const PlayerProfile& speaker);
// A voice clip of `speaker`: VoiceFolder, "v", the voice group and variant, the gender and style
// in decimal, then `suffix` (decimal digits, or "a" and digits) and ".wav". Empty, so that
// nothing plays, when the speaker has no voice of the pack's shape or the suffix is not of that
// form.
std::string VoiceFileName(const GameState& state, const PlayerProfile& speaker, const std::string& suffix);

}  // namespace hovk
