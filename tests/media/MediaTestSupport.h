// What the sound tests share: a client on virtual time whose program folder has the shared
// sound folders beside it, and whose sound device records every call.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "connection/ConnectionTestSupport.h"
#include "core/Client.h"
#include "media/Sound.h"
#include "platform/SoundDevice.h"
#include "support/TempFolder.h"

namespace hovk::test {

class SoundClientTest : public ::testing::Test {
protected:
    SoundClientTest() : platform_(std::make_unique<VirtualClock>(), 1), client_(platform_) {
        auto device = std::make_unique<RecordingSoundDevice>();
        device_ = device.get();
        platform_.SetSoundDevice(std::move(device));
        platform_.program_folder = folder_.Path() + "/hovk";
        std::filesystem::create_directories(folder_.Path() + "/hovk");
        std::filesystem::create_directories(folder_.Path() + "/common/music");
        std::filesystem::create_directories(folder_.Path() + "/common/corvel");
        InitSoundFiles(client_);
        // The recording device reads nothing, so an empty file stands for a wave file.
        for (int i = 1; i <= 7; ++i) testing::WriteBytes(state().SoundFiles[i], "");
    }

    // The start-up's sound steps.
    void StartMusic() {
        InitSound(client_, client_.Main());
        StopSound(client_);
        PlaySoundFile(client_, state().SoundFiles[1], True);
        SetSoundVolume(client_, 3000);
    }

    // A voice clip of the voice folder that exists.
    std::string Voice(const std::string& name) {
        const std::string path = state().VoiceFolder + name;
        testing::WriteBytes(path, "");
        return path;
    }

    GameState& state() { return client_.state; }
    const RecordingSoundDevice::ChannelState& Shared() { return device_->State(SoundChannel::Shared); }
    // The calls logged from now on.
    size_t Mark() const { return device_->calls.size(); }
    std::vector<std::string> CallsSince(size_t mark) const {
        return {device_->calls.begin() + static_cast<long>(mark), device_->calls.end()};
    }

    RuntimeDirectory runtime_;
    testing::TempFolder folder_;
    Platform platform_;
    Client client_;
    RecordingSoundDevice* device_ = nullptr;
};

}  // namespace hovk::test
