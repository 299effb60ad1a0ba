// Sound playback: the shared channel of music and action sounds, the voice channels, the
// volume mapping and the switches that failures turn off; one test on the real mixer.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <filesystem>

#include "MediaTestSupport.h"
#include "support/HostileFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace hovk::test {
namespace {

using Calls = std::vector<std::string>;

class SoundTest : public SoundClientTest {};

TEST_F(SoundTest, AnActionSoundEndsTheMusicForGood) {
    StartMusic();
    ASSERT_EQ(Shared().path, state().SoundFiles[1]);
    EXPECT_TRUE(Shared().playing);
    EXPECT_TRUE(Shared().looped);
    EXPECT_EQ(Shared().volume, 0);

    const size_t mark = Mark();
    PlaySoundFile(client_, state().SoundFiles[2], 0);
    EXPECT_EQ(CallsSince(mark), (Calls{"stop shared", "release shared", "load shared " + state().SoundFiles[2], "play shared once"}));
    EXPECT_EQ(Shared().path, state().SoundFiles[2]);

    // The discard sound ends; nothing brings the music back.
    device_->Finish(SoundChannel::Shared);
    platform_.loop().AdvanceBy(10000);
    EXPECT_FALSE(Shared().playing);
    EXPECT_EQ(Shared().path, state().SoundFiles[2]);
    EXPECT_EQ(state().SoundOn, True);
    EXPECT_EQ(state().MusicOn, True);
}

TEST_F(SoundTest, SeatsSpeakTogetherAndEachSeatCutsItsOwnVoice) {
    StartMusic();
    const std::string left = Voice("v27101385.wav"), opposite = Voice("v27100235.wav"), left_again = Voice("v27101302.wav");
    PlayVoice(client_, left, 1);
    PlayVoice(client_, opposite, 2);
    for (auto [channel, path] : {std::pair{SoundChannel::Voice1, left}, std::pair{SoundChannel::Voice2, opposite}}) {
        EXPECT_EQ(device_->State(channel).path, path);
        EXPECT_TRUE(device_->State(channel).playing);
        EXPECT_FALSE(device_->State(channel).looped);
        EXPECT_EQ(device_->State(channel).volume, -800);
    }
    EXPECT_TRUE(Shared().playing) << "voices leave the music alone";

    const size_t mark = Mark();
    PlayVoice(client_, left_again, 1);
    // Turned down before it starts, so no moment of it is heard at full volume.
    EXPECT_EQ(CallsSince(mark), (Calls{"stop voice1", "release voice1", "load voice1 " + left_again,
                                       "volume voice1 -800", "play voice1 once"}));
    EXPECT_EQ(device_->State(SoundChannel::Voice1).path, left_again);
    EXPECT_EQ(device_->State(SoundChannel::Voice2).path, opposite);
    EXPECT_TRUE(device_->State(SoundChannel::Voice2).playing);
}

TEST_F(SoundTest, AChannelOutsideTheSeatsPlaysNothing) {
    InitSound(client_, client_.Main());
    const std::string clip = Voice("v27101311.wav");
    const size_t mark = Mark();
    for (int16_t channel : {int16_t{4}, int16_t{-1}, int16_t{32767}}) PlayVoice(client_, clip, channel);
    EXPECT_TRUE(CallsSince(mark).empty());
}

// The voice group, variant and gender come from the wire: a clip is named only when they have
// the pack's shape, so that no name leaves the voice folder or reads as another voice's clip.
TEST_F(SoundTest, VoiceClipsAreNamedOnlyFromValuesOfThePacksShape) {
    struct Case {
        const char* name;
        std::string group, variant;
        uint8_t gender, style;
        std::string suffix;
        std::string clip;  // after VoiceFolder; empty: none
    };
    const Case cases[] = {
        {"a discard", "27", "10", 1, 3, "85", "v27101385.wav"},
        {"a won hand's kind", "00", "40", 0, 2, "0903", "v0040020903.wav"},
        {"the own phrase", "27", "20", 0, 2, "a4", "v272002a4.wav"},
        {"a path in the group", "..", "10", 1, 3, "85", ""},
        {"a path in the variant", "27", "/x", 1, 3, "85", ""},
        {"a longer path", "../../x", "10", 1, 3, "85", ""},
        {"a short group that reads as another voice", "2", "710", 1, 3, "04", ""},
        {"three digits", "270", "10", 1, 3, "04", ""},
        {"no group", "", "10", 1, 3, "04", ""},
        {"a blank in the variant", "27", "1 ", 1, 3, "04", ""},
        {"a gender of two digits", "27", "10", 12, 3, "04", ""},
        {"a negative rank", "27", "10", 1, 3, "0-1", ""},
        {"a path as the suffix", "27", "10", 1, 3, "/../x", ""},
        {"no suffix", "27", "10", 1, 3, "", ""},
        {"a bare a", "27", "10", 1, 3, "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProfile speaker;
        speaker.VoiceGroup = c.group;
        speaker.VoiceVariant = c.variant;
        speaker.Gender = c.gender;
        speaker.VoiceStyle = c.style;
        EXPECT_EQ(VoiceFileName(state(), speaker, c.suffix), c.clip.empty() ? "" : state().VoiceFolder + c.clip);
    }
}

// What names no clip touches no channel: the music plays on and each seat's voice goes on.
TEST_F(SoundTest, AnEmptyPathPlaysNothingAndStopsNothing) {
    StartMusic();
    PlayVoice(client_, Voice("v27101385.wav"), 1);
    const size_t mark = Mark();
    PlaySoundFile(client_, "", 0);
    PlayVoice(client_, "", 1);
    EXPECT_TRUE(CallsSince(mark).empty());
    EXPECT_TRUE(Shared().playing);
    EXPECT_TRUE(device_->State(SoundChannel::Voice1).playing);
}

TEST_F(SoundTest, SetSoundVolumeMapsZeroToThreeThousandAndIgnoresTheRest) {
    struct Case {
        const char* name;
        bool with_sound;
        int32_t level;
        int32_t expected;  // the shared channel's volume afterwards
        bool called;
    } cases[] = {
        {"full volume", true, 3000, 0, true},
        {"silentest", true, 0, -3000, true},
        {"midway", true, 1234, -1766, true},
        {"above the range", true, 3001, -500, false},
        {"below the range", true, -1, -500, false},
        {"no sound loaded", false, 3000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitSound(client_, client_.Main());
        device_->Release(SoundChannel::Shared);
        if (c.with_sound) {
            PlaySoundFile(client_, state().SoundFiles[1], True);
            device_->SetVolume(SoundChannel::Shared, -500);
        }
        const size_t mark = Mark();
        SetSoundVolume(client_, c.level);
        EXPECT_EQ(Shared().volume, c.expected);
        EXPECT_EQ(!CallsSince(mark).empty(), c.called);
        EXPECT_EQ(state().SoundOn, True);
    }
}

TEST_F(SoundTest, AMissingWaveFilePlaysNothingButStillEndsTheMusic) {
    StartMusic();
    PlaySoundFile(client_, state().VoiceFolder + "v27101399.wav", 0);
    EXPECT_FALSE(device_->HasSound(SoundChannel::Shared));
    PlayVoice(client_, state().VoiceFolder + "v27101399.wav", 0);
    EXPECT_FALSE(device_->HasSound(SoundChannel::Voice0));
    EXPECT_EQ(state().SoundOn, True);
    EXPECT_EQ(state().MusicOn, True);
}

// A failure in handling the shared channel switches the action sounds off, except where the
// sound itself is missing or will not start; voices never touch the switch.
TEST_F(SoundTest, SharedChannelFailuresSwitchTheActionSoundsOff) {
    using Failures = RecordingSoundDevice::Failures;
    struct Case {
        const char* name;
        Failures failures;
        void (*act)(Client&);
        Flag sound_on;
    } cases[] = {
        {"stopping before a new sound", {.stop = true}, [](Client& c) { PlaySoundFile(c, c.state.SoundFiles[2], 0); }, False},
        {"releasing before a new sound", {.release = true}, [](Client& c) { PlaySoundFile(c, c.state.SoundFiles[2], 0); }, False},
        {"reading the new sound", {.load = true}, [](Client& c) { PlaySoundFile(c, c.state.SoundFiles[2], 0); }, True},
        {"starting the new sound", {.play = true}, [](Client& c) { PlaySoundFile(c, c.state.SoundFiles[2], 0); }, True},
        {"stopping", {.stop = true}, [](Client& c) { StopSound(c); }, False},
        {"rewinding", {.rewind = true}, [](Client& c) { StopSound(c); }, False},
        {"the volume", {.volume = true}, [](Client& c) { SetSoundVolume(c, 3000); }, False},
        {"every step of a voice",
         {.load = true, .release = true, .play = true, .stop = true, .rewind = true, .volume = true},
         [](Client& c) { PlayVoice(c, c.state.SoundFiles[2], 3); },
         True},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().SoundOn = True;
        device_->fail = {};
        StartMusic();
        PlayVoice(client_, Voice("v27101311.wav"), 3);
        device_->fail = c.failures;
        c.act(client_);
        EXPECT_EQ(state().SoundOn, c.sound_on);
    }
}

TEST_F(SoundTest, StopSoundStopsAndRewindsTheSharedChannel) {
    StopSound(client_);
    EXPECT_TRUE(device_->calls.empty()) << "nothing to stop before the first sound";
    StartMusic();
    const size_t mark = Mark();
    StopSound(client_);
    EXPECT_EQ(CallsSince(mark), (Calls{"stop shared", "rewind shared"}));
    EXPECT_FALSE(Shared().playing);
    EXPECT_TRUE(Shared().rewound);
}

// Start-up through the main window's load: without a sound device the client goes on silently.
// A clip is read and decoded on its first load only: the same voice again, on any seat's
// channel, and an action sound that keeps coming back reuse what was decoded.
TEST_F(SoundTest, EachClipIsDecodedOnceAcrossRepeatedPlays) {
    StartMusic();
    const std::string voice = Voice("v27101385.wav");
    for (int16_t seat = 0; seat < 4; ++seat) {
        PlayVoice(client_, voice, seat);
        PlaySoundFile(client_, state().SoundFiles[SoundDiscard], 0);
    }
    StartBackgroundMusic(client_);
    EXPECT_EQ(device_->decoded, (Calls{state().SoundFiles[SoundMusic], voice, state().SoundFiles[SoundDiscard]}));
    for (int16_t seat = 0; seat < 4; ++seat) EXPECT_EQ(device_->State(VoiceChannel(seat)).path, voice);
    EXPECT_EQ(Shared().path, state().SoundFiles[SoundMusic]);
    EXPECT_TRUE(Shared().looped);

    // A file that is missing is looked for again on its next play, not remembered as missing.
    const std::string late = state().VoiceFolder + "v27109999.wav";
    PlayVoice(client_, late, 0);
    EXPECT_FALSE(device_->State(SoundChannel::Voice0).playing);
    testing::WriteBytes(late, "");
    PlayVoice(client_, late, 0);
    EXPECT_TRUE(device_->State(SoundChannel::Voice0).playing);
}

TEST(SoundStartUpTest, WithoutADeviceTheClientRunsSilently) {
    for (bool device_opens : {true, false}) {
        SCOPED_TRACE(device_opens ? "a device" : "no device");
        FreshClient fresh;
        auto device = std::make_unique<RecordingSoundDevice>();
        RecordingSoundDevice& recording = *device;
        recording.fail.open = !device_opens;
        fresh.platform.SetSoundDevice(std::move(device));
        testing::TempFolder folder;
        fresh.platform.program_folder = folder.Path() + "/hovk";
        std::filesystem::create_directories(folder.Path() + "/hovk");
        std::filesystem::create_directories(folder.Path() + "/common/music");
        testing::WriteBytes(folder.Path() + "/common/music/majiang.wav", "");

        ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", std::to_string(RefusingPort()), "Room", "0"})));
        const RecordingSoundDevice::ChannelState& shared = recording.State(SoundChannel::Shared);
        if (device_opens) {
            EXPECT_EQ(fresh.client.state.SoundOn, True);
            EXPECT_EQ(shared.path, folder.Path() + "/hovk/../common/music/majiang.wav");
            EXPECT_TRUE(shared.playing && shared.looped);
            EXPECT_EQ(shared.volume, 0);
        } else {
            EXPECT_EQ(fresh.client.state.SoundOn, False);
            EXPECT_FALSE(recording.HasSound(SoundChannel::Shared));
            EXPECT_FALSE(shared.playing);
        }
    }
}

// The staged sounds and voices, played through SDL2_mixer on SDL's dummy driver.
TEST(SdlSoundTest, PlaysTheStagedMusicAndAVoice) {
    testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    FreshClient fresh;
    fresh.platform.SetSoundDevice(MakeSdlSoundDevice());
    fresh.platform.program_folder = HOVK_STAGE_DIR "/hovk";
    Client& client = fresh.client;
    SoundDevice& device = fresh.platform.sound();

    InitSoundFiles(client);
    InitSound(client, client.Main());
    ASSERT_EQ(client.state.SoundOn, True) << "the dummy driver opens";
    StopSound(client);
    PlaySoundFile(client, client.state.SoundFiles[1], True);
    SetSoundVolume(client, 3000);
    EXPECT_TRUE(device.HasSound(SoundChannel::Shared));
    for (int i = 2; i <= 7; ++i) {
        SCOPED_TRACE(client.state.SoundFiles[i]);
        PlaySoundFile(client, client.state.SoundFiles[i], 0);
        EXPECT_TRUE(device.HasSound(SoundChannel::Shared));
    }
    // The mixer's channel volume follows the hundredths of a decibel: 0 is its full 128.
    const auto mixer_volume = [](SoundChannel channel) { return Mix_Volume(static_cast<int>(channel), -1); };
    EXPECT_EQ(mixer_volume(SoundChannel::Shared), MIX_MAX_VOLUME);
    SetSoundVolume(client, 0);
    EXPECT_EQ(mixer_volume(SoundChannel::Shared), 4);  // -30 dB

    PlayVoice(client, client.state.VoiceFolder + "v00101385.wav", 1);
    EXPECT_TRUE(device.HasSound(SoundChannel::Voice1));
    EXPECT_EQ(mixer_volume(SoundChannel::Voice1), 51);  // -8 dB
    EXPECT_TRUE(device.Play(SoundChannel::Voice1, false));

    PlaySoundFile(client, client.state.VoiceFolder + "no-such-clip.wav", 0);
    EXPECT_FALSE(device.HasSound(SoundChannel::Shared));
    EXPECT_EQ(client.state.SoundOn, True);

    // The mixer's channels are the process's: a second device cannot open while this one is,
    // and can once it has gone.
    std::unique_ptr<SoundDevice> second = MakeSdlSoundDevice();
    EXPECT_FALSE(second->Open());
    EXPECT_TRUE(device.HasSound(SoundChannel::Voice1)) << "the first device keeps its sounds";
    fresh.platform.SetSoundDevice(MakeSdlSoundDevice());
    EXPECT_TRUE(second->Open());
}

// Whatever stands at a clip's name, loading it neither hangs nor plays: the mixer is handed
// only a regular file's bytes.
TEST(SdlSoundTest, WhateverStandsAtAClipsNameIsNotPlayedAndHoldsNothingUp) {
    testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundDevice> device = MakeSdlSoundDevice();
    ASSERT_TRUE(device->Open()) << "the dummy driver opens";
    testing::TempFolder temp;
    int made = 0;
    for (const testing::HostileFile& file : testing::HostileFiles()) {
        SCOPED_TRACE(file.name);
        const std::string path = temp.File("clip" + std::to_string(++made) + ".wav");
        file.make(path);
        testing::Deadline deadline(file.name, testing::HostileFileSeconds);
        EXPECT_FALSE(device->Load(SoundChannel::Shared, path));
        EXPECT_FALSE(device->HasSound(SoundChannel::Shared));
        EXPECT_TRUE(testing::StillThere(file, path));
    }
    const std::string staged = HOVK_STAGE_DIR "/common/music/tishi.wav";
    EXPECT_TRUE(device->Load(SoundChannel::Shared, staged)) << "a real clip still loads";
}

TEST(SoundVolumeTest, HundredthsOfADecibelBecomeAGain) {
    const struct {
        int32_t hundredths_db;
        double gain;
    } cases[] = {{0, 1.0}, {-800, 0.398107}, {-2000, 0.1}, {-3000, 0.0316228}, {-10000, 0.00001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hundredths_db);
        EXPECT_NEAR(GainOfVolume(c.hundredths_db), c.gain, c.gain * 1e-5);
    }
}

// The voice pack holds a clip for the names the table builds, for every voice the player
// profiles can carry.
TEST(VoicePackTest, HoldsTheClipsTheTableAsksFor) {
    const std::string folder = HOVK_STAGE_DIR "/common/corvel/";
    const char* suffixes[] = {"11", "17", "21", "29", "81", "89", "41", "49", "06", "01", "02", "03", "04", "05",
                              "09", "0901", "0906", "00101", "001010", "00201", "002010", "a1", "a10"};
    int missing = 0;
    for (const char* group : {"00", "27"})
        for (const char* variant : {"10", "20", "30", "40"})
            for (auto [gender, style] : {std::pair{0, 2}, std::pair{1, 3}})
                for (const char* suffix : suffixes) {
                    const std::string name = std::string("v") + group + variant + std::to_string(gender) +
                                             std::to_string(style) + suffix + ".wav";
                    if (!std::filesystem::is_regular_file(folder + name)) {
                        ADD_FAILURE() << "missing " << name;
                        if (++missing > 10) return;
                    }
                }
}

}  // namespace
}  // namespace hovk::test
