#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace flagtable {

// A picture packed with the app, known by its path under the asset folder.
struct Sprite {
    std::string name;  // the file name without extension
    std::string path;  // asset path without extension, as asked for
    std::filesystem::path file;
    int width = 0;
    int height = 0;
    std::uint64_t id = 0;  // unique among the runtime's sprites
};

// Loads packed assets by path below the asset folder. Paths that would leave
// the folder are refused; an asset that is missing, unreadable or at a path the
// file system refuses (a link loop, a name too long) gives nothing and one log line.
class Resources {
  public:
    using LogFn = std::function<void(std::string_view)>;
    Resources(std::filesystem::path assetRoot, Backend& backend, LogFn log);

    const std::filesystem::path& root() const { return root_; }

    // A text asset: "localization/zelv_loc_EN" reads "localization/zelv_loc_EN.txt".
    std::optional<std::string> loadText(std::string_view path);
    // A sprite: "Textures/flags/Finland" reads "Textures/flags/Finland.png".
    std::shared_ptr<const Sprite> loadSprite(std::string_view path);
    // The file behind an asset path with that extension, or nothing when refused.
    std::optional<std::filesystem::path> resolve(std::string_view path, std::string_view extension);

  private:
    std::filesystem::path root_;
    Backend& backend_;
    LogFn log_;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
    std::uint64_t lastSpriteId_ = 0;
};

}  // namespace flagtable
