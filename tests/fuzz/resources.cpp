// Asset path resolution under a scratch asset folder: whatever the path, nothing outside the
// folder is named or read, and nothing aborts. The folder holds a text, a picture and a
// symbolic link to itself; beside it lie a text and a picture that no asset path may reach.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "media_checksums.h"
#include "platform/headless/headless_backend.h"
#include "platform/resources.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOutsideText = "outside the asset folder";
constexpr std::uint32_t kOutsideWidth = 7;

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(side >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    flagtable::fuzz::mendPngHeaderCrc(b);
    return {b.begin(), b.end()};
}

void write(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

fs::path makeScratch() {
    std::string name = (fs::temp_directory_path() / "flagtable-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(name.data()));
    const fs::path top = name;
    const fs::path assets = top / "assets";
    write(assets / "localization" / "zelv_loc_EN.txt", "header\nFI;Suomi;Helsinki\n");
    write(assets / "Textures" / "flags" / "Finland.png", pngHeader(2, 3));
    fs::create_directory_symlink("loop", assets / "loop");
    write(top / "secret.txt", kOutsideText);
    write(top / "secret.png", pngHeader(kOutsideWidth, 9));
    return top;
}

// Made once per run and removed when the run ends without a crash.
struct Scratch {
    fs::path top = makeScratch();
    ~Scratch() { fs::remove_all(top); }
};

void checkInside(const fs::path& root, const std::optional<fs::path>& file) {
    if (!file) return;
    const fs::path relative = file->lexically_normal().lexically_relative(root);
    FUZZ_CHECK(!relative.empty() && *relative.begin() != "..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const fs::path root = scratch.top / "assets";
    flagtable::HeadlessBackend backend;
    flagtable::Resources resources(root, backend, {});
    const std::string_view path = flagtable::fuzz::asText(data, size);
    checkInside(root, resources.resolve(path, ".txt"));
    checkInside(root, resources.resolve(path, ""));
    if (const auto text = resources.loadText(path)) FUZZ_CHECK(*text != kOutsideText);
    if (const auto sprite = resources.loadSprite(path)) {
        FUZZ_CHECK(sprite->width != static_cast<int>(kOutsideWidth));
        checkInside(root, sprite->file);
    }
    return 0;
}
