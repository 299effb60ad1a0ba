// The sound card as the game code expects it: one shared channel for music and action sounds,
// four voice channels, each holding at most one wave file at a time. The program plays through
// SDL2_mixer; tests use the recording device, which logs every call and can be told to fail.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hovk {

enum class SoundChannel : int { Shared = 0, Voice0 = 1, Voice1 = 2, Voice2 = 3, Voice3 = 4 };
inline constexpr int SoundChannelCount = 5;
// The voice channel of a seat 0..3; the caller checks the range.
inline constexpr SoundChannel VoiceChannel(int seat) { return static_cast<SoundChannel>(1 + seat); }

// Volume in hundredths of a decibel (0 full, -10000 silent) as a linear gain.
double GainOfVolume(int32_t hundredths_db);

// Clips decoded once and kept for later plays, by path. Beyond `capacity` clips the one loaded
// longest ago goes; a channel that holds it keeps it until the channel lets go.
template <class Clip>
class ClipCache {
public:
    explicit ClipCache(size_t capacity) : capacity_(capacity) {}

    // The clip of `path`, decoded by `decode` (path -> shared_ptr<Clip>) on first use; null,
    // and nothing kept, when decoding fails, so a file that appears later is still read.
    template <class Decode>
    std::shared_ptr<Clip> Get(const std::string& path, Decode&& decode) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
        if (it != entries_.end()) {
            std::rotate(it, it + 1, entries_.end());
            return entries_.back().clip;
        }
        std::shared_ptr<Clip> clip = decode(path);
        if (!clip) return nullptr;
        if (entries_.size() >= capacity_ && !entries_.empty()) entries_.erase(entries_.begin());
        entries_.push_back(Entry{path, clip});
        return clip;
    }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string path;
        std::shared_ptr<Clip> clip;
    };
    size_t capacity_;
    std::vector<Entry> entries_;  // loaded longest ago first
};

// How many clips a device keeps decoded: the music, the action sounds and a table's worth of
// voices.
inline constexpr size_t KeptClipCount = 64;

// Every call reports success; a failed call leaves the channel as it was, except that a
// failed Load leaves the channel empty.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // Opens the default output; true when it is (or already was) open.
    virtual bool Open() = 0;
    // Puts a wave file into the channel, in place of what it held, at full volume and
    // position 0; nothing plays yet. A file is read and decoded on its first load only.
    // Fails without an open device or a readable file.
    virtual bool Load(SoundChannel channel, const std::string& path) = 0;
    virtual bool HasSound(SoundChannel channel) const = 0;
    // Stops the channel and drops its sound.
    virtual bool Release(SoundChannel channel) = 0;
    // Plays the loaded sound from its position, once or over and over.
    virtual bool Play(SoundChannel channel, bool looped) = 0;
    virtual bool Stop(SoundChannel channel) = 0;
    // Sets the play position back to the start.
    virtual bool Rewind(SoundChannel channel) = 0;
    virtual bool SetVolume(SoundChannel channel, int32_t hundredths_db) = 0;
};

// SDL2_mixer on SDL's default audio driver (SDL_AUDIODRIVER chooses another). The mixer's
// channels are the process's, so while one device is open another one fails to open.
std::unique_ptr<SoundDevice> MakeSdlSoundDevice();

// Logs each call as one line ("load shared /x/y.wav", "play voice2 once", "volume shared -800")
// and keeps what each channel holds, without touching any sound card. Load reads nothing but
// fails for a file that does not exist, as the real device would; it keeps its clips as the
// real device does, and `decoded` lists each path it decoded (looked at) anew.
class RecordingSoundDevice final : public SoundDevice {
public:
    struct ChannelState {
        std::string path;  // empty: no sound loaded
        bool playing = false;
        bool looped = false;
        int32_t volume = 0;
        bool rewound = true;
    };
    // The calls to fail, by the word that starts their log line.
    struct Failures {
        bool open = false, load = false, release = false, play = false, stop = false, rewind = false, volume = false;
    };

    bool Open() override;
    bool Load(SoundChannel channel, const std::string& path) override;
    bool HasSound(SoundChannel channel) const override;
    bool Release(SoundChannel channel) override;
    bool Play(SoundChannel channel, bool looped) override;
    bool Stop(SoundChannel channel) override;
    bool Rewind(SoundChannel channel) override;
    bool SetVolume(SoundChannel channel, int32_t hundredths_db) override;

    // A sound that played once reaches its end.
    void Finish(SoundChannel channel);
    const ChannelState& State(SoundChannel channel) const { return channels_[static_cast<size_t>(channel)]; }
    bool IsOpen() const { return open_; }

    std::vector<std::string> calls;
    std::vector<std::string> decoded;
    Failures fail;

private:
    void Log(const std::string& verb, SoundChannel channel, const std::string& detail = {});
    ChannelState& At(SoundChannel channel) { return channels_[static_cast<size_t>(channel)]; }
    std::array<ChannelState, SoundChannelCount> channels_{};
    bool open_ = false;
    ClipCache<std::string> clips_{KeptClipCount};
};

// The log name of a channel: "shared", "voice0" .. "voice3".
std::string SoundChannelName(SoundChannel channel);

}  // namespace hovk
