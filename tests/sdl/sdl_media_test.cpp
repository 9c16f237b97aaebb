#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/locale_names.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/sample_cursor.h"

namespace flagtable {
namespace {

TEST(LocaleNames, MapsLocalesToEnglishLanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},      {"en_US.UTF-8", "English"},
        {"fi_FI", "Finnish"},   {"sv-SE", "Swedish"},
        {"sv_FI", "Swedish"},   {"nb", "Norwegian"},
        {"nn_NO", "Norwegian"}, {"no", "Norwegian"},
        {"da_DK", "Danish"},    {"fr_CA", "French"},
        {"FR", "French"},       {"de_DE", "German"},
        {"es", "Spanish"},      {"pt_BR", "Portuguese"},
        {"ja", "Japanese"},     {"C", "Unknown"},
        {"", "Unknown"},        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(languageNameForLocale(locale), name) << locale;
}

PcmClip ramp(std::size_t frames) {
    PcmClip clip;
    clip.channels = 1;
    clip.rate = 100;
    clip.frames = frames;
    for (std::size_t i = 0; i < frames; ++i)
        clip.samples.push_back(static_cast<std::int16_t>(i * 10));
    return clip;
}

TEST(SampleCursor, StartsAnywhereLoopsAndEnds) {
    const PcmClip clip = ramp(100);  // one second
    SampleCursor cursor;
    std::vector<std::int16_t> out(30);

    cursor.start(clip, 0.5);
    cursor.render(clip, out.data(), 30);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[29], 790);
    EXPECT_DOUBLE_EQ(cursor.positionSeconds(clip), 0.8);

    cursor.render(clip, out.data(), 30);  // runs out after 20 frames
    EXPECT_FALSE(cursor.playing());
    EXPECT_EQ(out[19], 990);
    EXPECT_EQ(out[20], 0);
    EXPECT_DOUBLE_EQ(cursor.positionSeconds(clip), 0);

    cursor.setLoop(true);
    cursor.start(clip, 0.9);
    cursor.render(clip, out.data(), 30);
    EXPECT_TRUE(cursor.playing());
    EXPECT_EQ(out[10], 0) << "back at the start without a gap";
    EXPECT_NEAR(cursor.positionSeconds(clip), 0.2, 1e-9);

    cursor.setPitch(2);
    cursor.render(clip, out.data(), 10);
    EXPECT_EQ(out[1], 220);
    EXPECT_NEAR(cursor.positionSeconds(clip), 0.4, 1e-9);
    cursor.setPitch(0.5f);
    cursor.render(clip, out.data(), 2);
    EXPECT_EQ(out[1], 405) << "between two samples";

    cursor.stop();
    EXPECT_FALSE(cursor.playing());
    cursor.start(clip, 1.5);  // past the end
    EXPECT_FALSE(cursor.playing());
}

TEST(MixerAudio, VoicesOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    MixerAudio audio(true, error);
    if (!audio.audible()) GTEST_SKIP() << "no dummy audio: " << error;
    auto voice = audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/Sound_FX.ogg");
    auto silent = audio.createVoice(std::string());
    voice->play(0.25f);
    EXPECT_TRUE(voice->playing());
    EXPECT_GE(voice->position(), 0.25f);
    silent->play(0);
    EXPECT_FALSE(silent->playing()) << "a clip of no length";
    voice->stop();
    EXPECT_FALSE(voice->playing());
    EXPECT_EQ(voice->position(), 0.0f);
}

TEST(MixerAudio, SilentVoicesFollowTheFrameTime) {
    std::string error;
    MixerAudio audio(false, error);
    ASSERT_FALSE(audio.audible());
    auto voice = audio.createVoice(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/audio/Sound_FX.ogg");
    voice->setLoop(false);
    voice->play(0.1f);
    audio.advance(0.2);
    EXPECT_NEAR(voice->position(), 0.3f, 1e-3);
    audio.advance(100);
    EXPECT_FALSE(voice->playing());
}

}  // namespace
}  // namespace flagtable

#endif
