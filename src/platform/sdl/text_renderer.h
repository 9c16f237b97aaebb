#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/ui.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace flagtable {

struct TextRequest {
    std::string text;
    int pixelSize = 16;
    bool bold = false;
    bool rich = false;
    TextAlign align = TextAlign::Center;
    int wrapWidth = 0;  // pixels; 0 keeps every line whole
};

// A label's text laid out and drawn once into a texture (white, or the rich
// text's own colours, tinted by the label colour when drawn).
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Fonts by size and weight, and laid-out texts cached by everything that
// shapes them: unchanged text is never drawn again. Texts that no drawn frame
// has used for a while are let go.
class TextRenderer {
  public:
    TextRenderer(SDL_Renderer* renderer, std::filesystem::path fontFolder);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    const TextTexture* get(const TextRequest& request);
    // Called once per drawn frame.
    void endFrame();
    std::uint64_t textsRendered() const { return rendered_; }
    std::size_t cachedTexts() const { return cache_.size(); }

  private:
    struct Entry {
        TextTexture text;
        std::uint64_t lastUsed = 0;
    };
    TTF_Font* font(int pixelSize, bool bold);
    TextTexture render(const TextRequest& request);

    SDL_Renderer* renderer_;
    std::filesystem::path fontFolder_;
    bool ttfReady_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> cache_;
    std::uint64_t frame_ = 0;
    std::uint64_t rendered_ = 0;
};

}  // namespace flagtable
