/*
 * Checks PNG files on disk: a picture saved and loaded again, a shipped flag, and inputs that must
 * fail. Loaded pictures are converted to ARGB8888 before their pixels are compared, since pixelAt
 * takes four bytes a pixel. A failed load gives no surface and a reason in `error`.
 */
#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/sdl/png_file.h"

namespace flagtable {
namespace {

namespace fs = std::filesystem;
using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Takes ownership of the surface; after a failed load the pointer is null and nothing is freed.
Surface load(const fs::path& file, std::string& error) {
    return {loadPng(file.string(), error), SDL_FreeSurface};
}

// Rows lie `pitch` bytes apart, which may be more than the width times 4: at a pitch of 160, pixel
// (2, 1) starts at byte 168.
Uint32 pixelAt(const SDL_Surface& s, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4, 4);
    return value;
}

const fs::path kFolder = fs::path(testing::TempDir()) / "png_file_test";

// A screenshot is written in the window's format and read back as it was,
// translucent pixels included.
TEST(PngFile, WhatIsSavedLoadsBackPixelForPixel) {
    fs::create_directories(kFolder);
    Surface picture(SDL_CreateRGBSurfaceWithFormat(0, 37, 11, 32, SDL_PIXELFORMAT_ARGB8888),
                    SDL_FreeSurface);
    ASSERT_TRUE(picture);
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x) {
            // At x 36, y 4 the alpha is 256 % 256 = 0 while red is 216 and green 92, so colours
            // under full transparency must survive as well.
            const Uint32 argb =
                static_cast<Uint32>((x * 7 + y) % 256) << 24 | static_cast<Uint32>(x * 6) << 16 |
                static_cast<Uint32>(y * 23) << 8 | static_cast<Uint32>((x * y) % 256);
            std::memcpy(static_cast<Uint8*>(picture->pixels) + y * picture->pitch + x * 4, &argb,
                        4);
        }
    const fs::path file = kFolder / "round_trip.png";
    std::string error;
    ASSERT_TRUE(savePng(picture.get(), file.string(), error)) << error;
    const Surface read = load(file, error);
    ASSERT_TRUE(read) << error;
    Surface back(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                 SDL_FreeSurface);
    ASSERT_EQ(back->w, 37);
    ASSERT_EQ(back->h, 11);
    for (int y = 0; y < back->h; ++y)
        for (int x = 0; x < back->w; ++x)
            ASSERT_EQ(pixelAt(*back, x, y), pixelAt(*picture, x, y)) << x << "," << y;
}

// A palette picture, as most flags are: white with a red disc.
TEST(PngFile, AShippedPaletteFlagReadsAsItsColours) {
    std::string error;
    const Surface flag =
        load(fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures/flags/Japan.png", error);
    ASSERT_TRUE(flag) << error;
    Surface argb(SDL_ConvertSurfaceFormat(flag.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                 SDL_FreeSurface);
    EXPECT_EQ(pixelAt(*argb, 2, 2), 0xffffffffu) << "white at the corner";
    EXPECT_EQ(pixelAt(*argb, argb->w / 2, argb->h / 2), 0xffbc002du) << "red in the middle";
}

TEST(PngFile, WhatCannotBeReadGivesAReason) {
    fs::create_directories(kFolder);
    const fs::path random = kFolder / "random.png", cut = kFolder / "cut.png";
    // The first four bytes are those of a real PNG, so looking at these alone would not be enough
    // to refuse it.
    std::ofstream(random, std::ios::binary) << "\x89PNG not really a picture";
    {
        std::ifstream in(fs::path(FLAGTABLE_SOURCE_ASSET_DIR) / "Textures/flags/Japan.png",
                         std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // Half of a real picture keeps its valid beginning, so the failure has to be noticed
        // further in.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // The last path is the folder itself, which exists but is no file.
    for (const fs::path& file : {kFolder / "none.png", random, cut, kFolder}) {
        std::string error;
        EXPECT_FALSE(load(file, error)) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
}

}  // namespace
}  // namespace flagtable

#endif
