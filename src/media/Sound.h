// Music, action sounds and voices: one shared channel for music and action sounds, one voice
// channel per seat.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

// Fills SoundFiles and VoiceFolder from the program's folder.
void InitSoundFiles(Client& client);
// Opens the platform's sound device for `form`'s window; a failure switches SoundOn off.
void InitSound(Client& client, Form& form);
// Plays a wave file on the shared channel, once or looped (`looped` not 0).
void PlaySoundFile(Client& client, const std::string& path, int16_t looped);
void StopSound(Client& client);
void StopMusic(Client& client);
// 0..3000; 3000 is full volume.
void SetSoundVolume(Client& client, int32_t level);
// Plays a voice clip once on channel 0..3 (the speaker's RelativeSeat).
void PlayVoice(Client& client, const std::string& path, int16_t channel);

}  // namespace hovk
