// The SDL2_mixer sound device and the recording device of the tests.
#include "platform/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "platform/FileContents.h"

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

// The format of the program's sound files: the device plays them as they are, so a clip is
// never converted (the 16 kHz voices are, once, when first decoded).
constexpr int FileRate = 22050;
// The largest sound file read: minutes of music at that rate, far more than any clip holds.
constexpr size_t MaxSoundFileBytes = size_t{64} << 20;
constexpr int FileChannels = 1;
constexpr int MixSamples = 512;  // about 23 ms

class SdlSoundDevice final : public SoundDevice {
public:
    ~SdlSoundDevice() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (auto& chunk : chunks_) chunk.reset();
            clips_.Clear();
            Mix_CloseAudio();
            mixer_taken = false;
        }
        // Shutting SDL's audio down joins its device-detection thread: at the end, not while
        // the player waits for the table.
        if (subsystem_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // A device that failed once is not probed again.
    bool Open() override {
        if (open_) return true;
        if (failed_ || mixer_taken.exchange(true)) return false;
        // SDL's audio brings up its event system, whose SIGINT and SIGTERM handlers would only
        // queue a quit event nobody reads: the program would no longer end on a signal.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (!subsystem_up_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Failed();
            subsystem_up_ = true;
        }
        if (Mix_OpenAudio(FileRate, MIX_DEFAULT_FORMAT, FileChannels, MixSamples) != 0) return Failed();
        if (Mix_AllocateChannels(SoundChannelCount) < SoundChannelCount) {
            Mix_CloseAudio();
            return Failed();
        }
        open_ = true;
        return true;
    }

    bool Load(SoundChannel channel, const std::string& path) override {
        Drop(channel);
        if (!open_) return false;
        std::shared_ptr<Mix_Chunk> chunk = clips_.Get(path, [](const std::string& file) {
            // Read here, bounded, rather than by the mixer: a named pipe or a device under a
            // clip's name would hold the only thread.
            const FileContents contents = ReadFileContents(file, MaxSoundFileBytes);
            if (contents.status != FileStatus::Read) return std::shared_ptr<Mix_Chunk>();
            SDL_RWops* bytes = SDL_RWFromConstMem(contents.bytes.data(), static_cast<int>(contents.bytes.size()));
            Mix_Chunk* decoded = bytes ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
            return decoded ? std::shared_ptr<Mix_Chunk>(decoded, Mix_FreeChunk) : nullptr;
        });
        if (!chunk) return false;
        Chunk(channel) = std::move(chunk);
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
        return Mix_PlayChannel(Index(channel), Chunk(channel).get(), looped ? -1 : 0) == Index(channel);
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
    std::shared_ptr<Mix_Chunk>& Chunk(SoundChannel channel) { return chunks_[static_cast<size_t>(channel)]; }
    const std::shared_ptr<Mix_Chunk>& Chunk(SoundChannel channel) const { return chunks_[static_cast<size_t>(channel)]; }
    // The channel stops and lets go of its clip; the clip stays decoded for the next play.
    void Drop(SoundChannel channel) {
        std::shared_ptr<Mix_Chunk>& chunk = Chunk(channel);
        if (!chunk) return;
        Mix_HaltChannel(Index(channel));
        chunk.reset();
    }
    bool Failed() {
        failed_ = true;
        mixer_taken = false;
        return false;
    }

    bool open_ = false;
    bool failed_ = false;
    bool subsystem_up_ = false;
    std::array<std::shared_ptr<Mix_Chunk>, SoundChannelCount> chunks_{};
    ClipCache<Mix_Chunk> clips_{KeptClipCount};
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
    if (fail.load || !open_) return false;
    std::shared_ptr<std::string> clip = clips_.Get(path, [this](const std::string& file) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return std::shared_ptr<std::string>();
        decoded.push_back(file);
        return std::make_shared<std::string>(file);
    });
    if (!clip) return false;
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
