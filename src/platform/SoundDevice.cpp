// The SDL2_mixer sound device and the recording device of the tests.
#include "platform/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

namespace hovk {

double GainOfVolume(int32_t hundredths_db) { return std::pow(10.0, hundredths_db / 2000.0); }

std::string SoundChannelName(SoundChannel channel) {
    if (channel == SoundChannel::Shared) return "shared";
    return "voice" + std::to_string(static_cast<int>(channel) - 1);
}

namespace {

// SDL_mixer's channels belong to the process: a second open device would drive the same
// channels and close them under the first. One device at a time holds the mixer.
std::atomic<bool> mixer_taken{false};

class SdlSoundDevice final : public SoundDevice {
public:
    ~SdlSoundDevice() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (Mix_Chunk*& chunk : chunks_) {
            if (chunk) Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer_taken = false;
    }

    bool Open() override {
        if (open_) return true;
        if (mixer_taken.exchange(true)) return false;
        // SDL's audio brings up its event system, whose SIGINT and SIGTERM handlers would only
        // queue a quit event nobody reads: the program would no longer end on a signal.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            mixer_taken = false;
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            mixer_taken = false;
            return false;
        }
        if (Mix_AllocateChannels(SoundChannelCount) < SoundChannelCount) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            mixer_taken = false;
            return false;
        }
        open_ = true;
        return true;
    }

    bool Load(SoundChannel channel, const std::string& path) override {
        Drop(channel);
        if (!open_) return false;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return false;
        Chunk(channel) = chunk;
        // A sound starts at full volume whatever its channel was last set to.
        Mix_Volume(Index(channel), MIX_MAX_VOLUME);
        return true;
    }

    bool HasSound(SoundChannel channel) const override { return chunks_[static_cast<size_t>(channel)] != nullptr; }

    bool Release(SoundChannel channel) override {
        Drop(channel);
        return true;
    }

    bool Play(SoundChannel channel, bool looped) override {
        if (!Chunk(channel)) return false;
        return Mix_PlayChannel(Index(channel), Chunk(channel), looped ? -1 : 0) == Index(channel);
    }

    bool Stop(SoundChannel channel) override {
        if (!Chunk(channel)) return false;
        Mix_HaltChannel(Index(channel));
        return true;
    }

    // The mixer always plays a chunk from its start, so a stopped chunk is already rewound.
    bool Rewind(SoundChannel channel) override { return Chunk(channel) != nullptr; }

    bool SetVolume(SoundChannel channel, int32_t hundredths_db) override {
        if (!Chunk(channel) || hundredths_db > 0 || hundredths_db < -10000) return false;
        const double gain = GainOfVolume(hundredths_db);
        Mix_Volume(Index(channel), std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
        return true;
    }

private:
    static int Index(SoundChannel channel) { return static_cast<int>(channel); }
    Mix_Chunk*& Chunk(SoundChannel channel) { return chunks_[static_cast<size_t>(channel)]; }
    const Mix_Chunk* Chunk(SoundChannel channel) const { return chunks_[static_cast<size_t>(channel)]; }
    void Drop(SoundChannel channel) {
        Mix_Chunk*& chunk = Chunk(channel);
        if (!chunk) return;
        // Freeing a chunk halts the channel that plays it first.
        Mix_HaltChannel(Index(channel));
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }

    bool open_ = false;
    std::array<Mix_Chunk*, SoundChannelCount> chunks_{};
};

}  // namespace

std::unique_ptr<SoundDevice> MakeSdlSoundDevice() { return std::make_unique<SdlSoundDevice>(); }

// ---- Recording device ------------------------------------------------------------------------

void RecordingSoundDevice::Log(const std::string& verb, SoundChannel channel, const std::string& detail) {
    std::string line = verb + " " + SoundChannelName(channel);
    if (!detail.empty()) line += " " + detail;
    calls.push_back(std::move(line));
}

bool RecordingSoundDevice::Open() {
    calls.push_back("open");
    if (fail.open) return false;
    open_ = true;
    return true;
}

bool RecordingSoundDevice::Load(SoundChannel channel, const std::string& path) {
    Log("load", channel, path);
    At(channel) = ChannelState{};
    std::error_code ec;
    if (fail.load || !open_ || !std::filesystem::is_regular_file(path, ec)) return false;
    At(channel).path = path;
    return true;
}

bool RecordingSoundDevice::HasSound(SoundChannel channel) const { return !State(channel).path.empty(); }

bool RecordingSoundDevice::Release(SoundChannel channel) {
    Log("release", channel);
    if (fail.release) return false;
    At(channel) = ChannelState{};
    return true;
}

bool RecordingSoundDevice::Play(SoundChannel channel, bool looped) {
    Log("play", channel, looped ? "looped" : "once");
    if (fail.play || !HasSound(channel)) return false;
    At(channel).playing = true;
    At(channel).looped = looped;
    At(channel).rewound = false;
    return true;
}

bool RecordingSoundDevice::Stop(SoundChannel channel) {
    Log("stop", channel);
    if (fail.stop || !HasSound(channel)) return false;
    At(channel).playing = false;
    return true;
}

bool RecordingSoundDevice::Rewind(SoundChannel channel) {
    Log("rewind", channel);
    if (fail.rewind || !HasSound(channel)) return false;
    At(channel).rewound = true;
    return true;
}

bool RecordingSoundDevice::SetVolume(SoundChannel channel, int32_t hundredths_db) {
    Log("volume", channel, std::to_string(hundredths_db));
    if (fail.volume || !HasSound(channel)) return false;
    At(channel).volume = hundredths_db;
    return true;
}

void RecordingSoundDevice::Finish(SoundChannel channel) {
    if (!State(channel).looped) At(channel).playing = false;
}

}  // namespace hovk
