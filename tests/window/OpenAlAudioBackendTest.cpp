// The OpenAL back end rendering into OpenAL Soft's loopback device: what is heard, when, and what is passed
// on to the recorder behind it.

#include "window/OpenAlAudioBackend.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace salvo {
namespace {

namespace fs = std::filesystem;

// Every call, as the recorder behind the device sees it.
class Calls : public AudioBackend {
  public:
    explicit Calls(std::vector<std::string>& log) : log_(log) {}
    void start(const AudioPlayback& playback) override { log_.push_back("start " + playback.clip); }
    void stop(std::uint64_t voice) override { log_.push_back("stop " + std::to_string(voice)); }
    void setPaused(bool paused) override { log_.emplace_back(paused ? "pause" : "resume"); }

  private:
    std::vector<std::string>& log_;
};

int loudest(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// A mono 16-bit WAV file of `seconds` at the given level (0 is silence).
void writeWav(const fs::path& file, double seconds, std::int16_t level) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 22050));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>((i / 20) % 2 == 0 ? level : -level);
    }
    sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(out);
}

class OpenAlLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        // Suites of several build folders may run at once.
        dir_ = fs::temp_directory_path() / ("salvo-openal-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::string problem;
        device_ = OpenAlAudioBackend::open(OpenAlAudioBackend::Device::Loopback, dir_,
                                           std::make_unique<Calls>(calls_), problem);
        ASSERT_NE(device_, nullptr) << problem;
    }
    void TearDown() override {
        device_.reset();
        fs::remove_all(dir_);
    }

    AudioPlayback playback(std::uint64_t voice, std::string clip, double length,
                           std::string file = {}) const {
        AudioPlayback p;
        p.voice = voice;
        p.clip = std::move(clip);
        p.length = length;
        p.file = std::move(file);
        return p;
    }
    // Peak level over `seconds` of the mix, after the mixer's short fade from what it played before (one
    // update, some 23 ms).
    int listen(double seconds) {
        device_->render(Settle);
        return loudest(device_->render(static_cast<int>(seconds * OpenAlAudioBackend::LoopbackRate)));
    }
    static constexpr int Settle = 1024;
    // The mixer's dither: below this is silence.
    static constexpr int Quiet = 50;

    fs::path dir_;
    std::vector<std::string> calls_;
    std::unique_ptr<OpenAlAudioBackend> device_;
};

TEST_F(OpenAlLoopback, AClipWithoutAFileIsAToneOfItsLengthThatThePauseHolds) {
    EXPECT_LT(listen(0.05), Quiet);
    device_->start(playback(1, "Pick", 0.3));
    EXPECT_GT(listen(0.1), 1000);
    device_->setPaused(true);
    EXPECT_LT(listen(0.5), Quiet) << "held by the pause";
    EXPECT_EQ(device_->sounding(), 1u);
    device_->setPaused(false);
    EXPECT_GT(listen(0.1), 1000) << "goes on where it stood";
    listen(0.3);
    EXPECT_LT(listen(0.1), Quiet) << "over after its length";
    EXPECT_EQ(device_->sounding(), 0u);
    EXPECT_EQ(calls_, (std::vector<std::string>{"start Pick", "pause", "resume"}));
}

TEST_F(OpenAlLoopback, AClipWithAFilePlaysTheFileAndStopSilencesIt) {
    writeWav(dir_ / "quiet.wav", 0.5, 0);
    writeWav(dir_ / "loud.wav", 0.5, 12000);
    device_->start(playback(1, "Quiet", 0.5, "quiet.wav"));
    EXPECT_LT(listen(0.2), Quiet) << "the file's silence, not a generated tone";
    device_->start(playback(2, "Loud", 0.5, "loud.wav"));
    EXPECT_GT(listen(0.1), 3000);
    device_->stop(2);
    EXPECT_LT(listen(0.1), Quiet);
    // A file that cannot be read still leaves the cue audible.
    device_->start(playback(3, "Missing", 0.5, "missing.ogg"));
    EXPECT_GT(listen(0.1), 1000);
    EXPECT_EQ(calls_, (std::vector<std::string>{"start Quiet", "start Loud", "stop 2", "start Missing"}));
}

TEST_F(OpenAlLoopback, VolumeLoopAndPlaceInSpace) {
    AudioPlayback quiet = playback(1, "Hum", 0.2);
    quiet.volume = 0.1f;
    device_->start(quiet);
    const int low = listen(0.1);
    device_->stop(1);
    AudioPlayback full = playback(2, "Hum", 0.2);
    full.loop = true;
    device_->start(full);
    const int high = listen(0.1);
    EXPECT_GT(high, low * 4);
    listen(1.0);
    EXPECT_GT(listen(0.1), 1000) << "a loop goes on past its length";
    device_->stop(2);
    // A fully 3D sound far beyond its fade is much quieter than one beside the listener.
    device_->setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AudioPlayback near = playback(3, "Shot", 0.3);
    near.spatial.spatialBlend = 1.f;
    near.position = {0, 0, 1};
    device_->start(near);
    const int beside = listen(0.1);
    device_->stop(3);
    AudioPlayback far = near;
    far.voice = 4;
    far.position = {0, 0, 400};
    far.spatial.minDistance = 1.f;
    device_->start(far);
    EXPECT_LT(listen(0.1) * 10, beside);
}

}  // namespace
}  // namespace salvo
