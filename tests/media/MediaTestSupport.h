// What the sound tests share: a client on virtual time whose program folder has the shared
// sound folders beside it, and whose sound device records every call.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/Sound.h"
#include "platform/SoundDevice.h"
#include "support/ClientTest.h"
#include "support/TempFolder.h"

namespace hovk::test {

class SoundClientTest : public ClientTest {
protected:
    SoundClientTest() : device_(&dynamic_cast<RecordingSoundDevice&>(platform_.sound())) {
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

    const RecordingSoundDevice::ChannelState& Shared() { return device_->State(SoundChannel::Shared); }
    // The calls logged from now on.
    size_t Mark() const { return device_->calls.size(); }
    std::vector<std::string> CallsSince(size_t mark) const {
        return {device_->calls.begin() + static_cast<long>(mark), device_->calls.end()};
    }

    testing::TempFolder folder_;
    RecordingSoundDevice* device_;
};

}  // namespace hovk::test
