// The audio of an engine: cues counted and pitched at the end of their frame,
// the switches, and (through an offline device whose output the test pulls)
// what the mixer is told: the cue itself, the scene's music, the duck.
#include <SDL2/SDL.h>

#include "platform/audio/audio_module.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/scene_manager.hpp"
#include "platform/services/services.hpp"

namespace {

using namespace platform;
using platform::audio::AudioModule;

// Raises cues, loads scenes and fakes platform events on a live engine, then checks what its
// AudioModule counted, logged or sent to the mixer. A raised cue waits until engine.Frame ends the
// frame, and only then is it counted, pitched and passed on. Tests of the sound itself open an
// offline device, then alternate Frame, which lets the module react, with Pull, which runs the
// mixer and measures loudness. The last tests open an SDL device on the dummy driver and watch
// whether it is open and playing.
constexpr float kFrame = 1.f / 60.f;
constexpr int kRate = 48000;

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed services outlive a single test, so they are reset at both ends; otherwise an
        // ad service put in by one test would still be seen by the next.
        Services::Reset();
        std::vector<audio::TableProblem> problems;
        ASSERT_TRUE(audio().Load(TILLRIDER_ASSETS_DIR, audio::kCueTablePath, problems));
    }
    void TearDown() override { Services::Reset(); }
    AudioModule& audio() { return engine.GetModule<AudioModule>(); }
    // Looks up a cue's index in the loaded table and raises nothing; audio::Cue is the call that
    // raises one.
    int Cue(const char* name) { return audio().table().FindCue(name); }
    // RMS of the next `frames` output frames, of full scale.
    double Pull(int frames) {
        // Output is interleaved stereo, so 480 frames fill 960 samples, and the mean below is
        // taken over both channels together.
        std::vector<int16_t> out(static_cast<size_t>(2 * frames));
        audio().PullOffline(out.data(), frames);
        double s = 0;
        for (int16_t v : out) s += static_cast<double>(v) * v;
        // A signal of constant size 16384 gives 0.5. The frame count must be above zero, or this
        // divides zero by zero.
        return std::sqrt(s / static_cast<double>(out.size())) / 32768.0;
    }
    Engine engine;
};

TEST_F(AudioFixture, ACollectRunClimbsAndStartsAgainAfterAPause) {
    for (int i = 0; i < 5; ++i) {
        // A name before :: is looked up among namespaces and types only, so the fixture's own
        // audio() does not hide the namespace here.
        audio::Cue("collect");  // the game's call: the current engine's audio
        engine.Frame(kFrame);
    }
    EXPECT_EQ(audio().plays(Cue("collect")), 5);
    // Asserted rather than expected, because the loop below indexes the log up to entry 4.
    ASSERT_EQ(audio().playLogSize(), 5);
    for (int i = 1; i < 5; ++i) EXPECT_GT(audio().playLog()[i].rate, audio().playLog()[i - 1].rate) << i;
    for (int i = 0; i < 40; ++i) engine.Frame(kFrame);  // 0.67 s: past the rule's pause
    audio::Cue("collect");
    engine.Frame(kFrame);
    // Entry 5 is the sixth play: after the pause the run begins again at the rate of its first
    // step.
    EXPECT_FLOAT_EQ(audio().playLog()[5].rate, audio().playLog()[0].rate);
}

TEST_F(AudioFixture, SoundOffPlaysAndCountsNothingAndUnknownCuesAreCountedApart) {
    audio().SetSoundActive(false);
    audio::Cue("win");
    engine.Frame(kFrame);
    EXPECT_EQ(audio().plays(Cue("win")), 0);
    // A cue raised while sound is off goes to its own count, so plays stays at 0 without the raise
    // being lost from view.
    EXPECT_EQ(audio().suppressed(), 1);
    audio().SetSoundActive(true);
    audio::Cue("no such cue");
    audio::Cue("a name far longer than any cue name can be");
    engine.Frame(kFrame);
    EXPECT_EQ(audio().unknown(), 2);
    EXPECT_EQ(audio().playLogSize(), 0);
}

TEST_F(AudioFixture, TheMixerHearsACueOnlyOnceItsFrameEnded) {
    // With the music off, the cue is the only possible source of sound, which lets the first pull
    // demand exact silence.
    audio().SetMusicActive(false);
    audio().OpenOfflineDevice(kRate);
    audio::Cue("button");
    EXPECT_EQ(Pull(480), 0.0) << "the raise is the frame's until its end";
    engine.Frame(kFrame);
    EXPECT_GT(Pull(480), 0.01);
    EXPECT_EQ(audio().mixer()->startCount(), 1);
}

TEST_F(AudioFixture, MusicFollowsTheSceneCrossfadingAndStopsWithItsSwitch) {
    audio().OpenOfflineDevice(kRate);
    // The builders report Done on their first call, so one Frame after LoadScene is enough for the
    // music to follow.
    const int start = engine.scenes().AddScene("start", [](SceneBuildContext&) { return BuildStatus::Done; });
    const int game = engine.scenes().AddScene("game", [](SceneBuildContext&) { return BuildStatus::Done; });
    const int other =
        engine.scenes().AddScene("unlisted", [](SceneBuildContext&) { return BuildStatus::Done; });
    const auto& music = audio().table().music;
    auto soundOf = [&](const char* loop) { return audio().table().FindMusic(loop)->sound; };
    ASSERT_TRUE(engine.scenes().LoadScene(start));
    engine.Frame(kFrame);
    Pull(480);
    EXPECT_EQ(audio().mixer()->music(), soundOf("menu"));
    ASSERT_TRUE(engine.scenes().LoadScene(game));
    engine.Frame(kFrame);
    // 480 frames are 10 ms, far shorter than the crossfade, so the old loop must still be sounding
    // when it is checked below.
    Pull(480);
    EXPECT_EQ(audio().mixer()->music(), soundOf("ride"));
    EXPECT_EQ(audio().mixer()->Playing(soundOf("menu")), 1) << "the menu loop fades out under the ride loop";
    ASSERT_TRUE(engine.scenes().LoadScene(other));
    engine.Frame(kFrame);
    // The module's music() is an index into the table's list of loops, while the mixer's music()
    // is a sound index; the two must not be compared directly.
    EXPECT_EQ(music[static_cast<size_t>(audio().music())].name, "ride")
        << "a scene without a loop keeps the one playing";
    audio().SetMusicActive(false);
    engine.Frame(kFrame);
    Pull(kRate * 2);  // past the crossfade
    EXPECT_EQ(audio().mixer()->Playing(), 0);
    EXPECT_EQ(audio().musicPlaying(), -1);
}

// Stands in for the ad service; the test flips its flag between frames, and the next Frame picks
// up the change.
class OpenAd final : public AdsSdk {
public:
    bool fullScreenOpen() const override { return open; }
    bool open = false;
};

TEST_F(AudioFixture, MusicDucksWhileAFullScreenAdIsOpen) {
    // The service container owns the object, so this reference holds only until TearDown resets
    // the services.
    OpenAd& ads = Services::Install(std::make_unique<OpenAd>());
    audio().OpenOfflineDevice(kRate);
    const int game = engine.scenes().AddScene("game", [](SceneBuildContext&) { return BuildStatus::Done; });
    ASSERT_TRUE(engine.scenes().LoadScene(game));
    engine.Frame(kFrame);
    Pull(kRate * 2);  // the loop faded in
    // Whole turns of the loop, whose parts differ in loudness.
    const audio::SoundData& loop =
        audio().bank()[static_cast<size_t>(audio().table().FindMusic("ride")->sound)];
    // Converts the loop's length to output frames: 441000 frames at 44100 Hz become 480000 at
    // 48000. Multiplying before dividing keeps the integer result from losing whole seconds.
    const int turn = static_cast<int>(loop.frames() * kRate / static_cast<size_t>(loop.rate));
    const double full = Pull(turn);
    ads.open = true;
    engine.Frame(kFrame);
    Pull(turn - kRate / 2);  // back at the same place of the loop, half a second into the duck
    const double ducked = Pull(turn);
    // Both measurements cover one whole turn of the same loop, so its own loudness cancels out and
    // the ratio is the duck gain alone.
    EXPECT_NEAR(ducked / full, audio().table().duck, 0.02);
    ads.open = false;
    engine.Frame(kFrame);
    // One turn is thrown away so that the gain is back up before the next one is measured.
    Pull(turn);
    EXPECT_NEAR(Pull(turn) / full, 1.0, 0.02);
}

}  // namespace

namespace {

// SDL's "dummy" output (no sound card needed; it takes the mix and drops it).
TEST_F(AudioFixture, ADeviceWaitingForTheFirstPressOpensThenAndNotBefore) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable has to be set before this, since SDL reads it when its audio starts up.
    audio().OpenDeviceAtFirstPress();
    engine.Frame(kFrame);
    engine.input().Queue(Input::EventKind::Move, {10.f, 10.f});
    engine.Frame(kFrame);
    EXPECT_FALSE(audio().deviceOpen()) << "no press yet";
    engine.input().Queue(Input::EventKind::Down, {10.f, 10.f});
    engine.Frame(kFrame);
    EXPECT_TRUE(audio().deviceOpen()) << audio().deviceError();
    EXPECT_EQ(audio().driver(), "dummy");
    audio().CloseDevice();
    // The Up ends the first press, so the Down after it counts as a second press of its own.
    engine.input().Queue(Input::EventKind::Up, {10.f, 10.f});
    engine.input().Queue(Input::EventKind::Down, {10.f, 10.f});
    engine.Frame(kFrame);
    EXPECT_FALSE(audio().deviceOpen()) << "only the first press opens it";
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

TEST_F(AudioFixture, AHiddenWindowOrAPauseStopsTheDeviceUntilItIsBack) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window events below travel through SDL's event system, which must be running before one
    // can be pushed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string why;
    ASSERT_TRUE(audio().OpenDevice(why)) << why;
    EXPECT_TRUE(audio().devicePlaying());
    // Sends a window event as the system would. Watchers run inside SDL_PushEvent, so the checks
    // can follow directly without an engine frame.
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);  // watchers see it at once
    };
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(audio().devicePlaying()) << "minimised";
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(audio().devicePlaying());
    window(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_FALSE(audio().devicePlaying()) << "hidden (a browser tab in the background)";
    window(SDL_WINDOWEVENT_SHOWN);
    EXPECT_TRUE(audio().devicePlaying());
    audio().SetPaused(true);
    EXPECT_FALSE(audio().devicePlaying()) << "paused";
    // Being hidden, being paused and the game's own pause are separate holds: lifting one must not
    // restart the device while another remains.
    window(SDL_WINDOWEVENT_SHOWN);
    EXPECT_FALSE(audio().devicePlaying()) << "shown again but still paused";
    audio().SetPaused(false);
    EXPECT_TRUE(audio().devicePlaying());
    // The game's own pause holds the device whatever the application does.
    audio().SetGamePaused(true);
    EXPECT_FALSE(audio().devicePlaying()) << "the game paused";
    audio().SetPaused(true);
    audio().SetPaused(false);
    EXPECT_FALSE(audio().devicePlaying()) << "back from hidden, the game still paused";
    audio().SetGamePaused(false);
    EXPECT_TRUE(audio().devicePlaying());
    audio().CloseDevice();
    // Removes the pushed events so that they do not stay queued for whatever uses SDL next.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
