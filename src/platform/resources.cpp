/*
 * Turns asset paths into files below one root and loads them as text or as sprite records. Both
 * loaders go through `resolve` first. Text is read from disk at each call, while a sprite is
 * probed once and then shared from the cache; a failure is not cached, so a later call tries
 * again.
 */
#include "platform/resources.h"

#include "platform/regular_file.h"

namespace flagtable {
namespace {

// Far above any text shipped (the largest is a few tens of KB).
constexpr std::uintmax_t kMaxTextAssetBytes = 4u << 20;

}  // namespace

Resources::Resources(std::filesystem::path assetRoot, Backend& backend, LogFn log)
    : root_(std::move(assetRoot)), backend_(backend), log_(std::move(log)) {}

std::optional<std::filesystem::path> Resources::resolve(std::string_view path,
                                                        std::string_view extension) {
    // Normalising brings an escape to the front: "a/../../b" becomes "../b" and is refused, while
    // "a/../b" becomes "b" and passes.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    const bool escapes = relative.empty() || relative.is_absolute() || relative.has_root_name() ||
                         *relative.begin() == "..";
    if (escapes) {
        if (log_) log_("Refused an asset path outside the asset folder: " + std::string(path));
        return std::nullopt;
    }
    auto file = root_ / relative;
    // A path the file system refuses (a link loop, a name too long) is no file
    // either: the loader that opens it then logs it as missing or unreadable.
    std::error_code ec;
    // A path that already names an existing file is used as it is. Appending keeps dots in the
    // name: "a.b" becomes "a.b.png", where replacing the extension would lose the "b".
    if (!extension.empty() && !std::filesystem::exists(file, ec)) file += extension;
    return file;
}

std::optional<std::string> Resources::loadText(std::string_view path) {
    const auto file = resolve(path, ".txt");
    if (!file) return std::nullopt;
    FileRead read = readRegularFile(*file, kMaxTextAssetBytes);
    if (read.problem == FileRead::Problem::Missing) {
        if (log_) log_("Missing text asset: " + std::string(path));
    } else if (!read.bytes && log_) {
        log_("Text asset " + std::string(path) + " is left out: " +
             file->lexically_relative(root_).generic_string() + " " + read.reason);
    }
    return std::move(read.bytes);
}

std::shared_ptr<const Sprite> Resources::loadSprite(std::string_view path) {
    // The key is the path as asked for, so two spellings of one file give two sprites with
    // different ids.
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    const auto file = resolve(path, ".png");
    if (!file) return nullptr;
    const auto info = backend_.probeImage(file->string());
    if (!info) {
        if (log_) log_("Missing or unreadable sprite: " + std::string(path));
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->path = std::string(path);
    sprite->name = std::filesystem::path(path).filename().string();
    sprite->file = *file;
    sprite->width = info->width;
    sprite->height = info->height;
    sprite->id = ++lastSpriteId_;
    sprites_.emplace(std::string(path), sprite);
    return sprite;
}

}  // namespace flagtable
