#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flagtable {

// The frames of an IVF file (a 32-byte header, then per frame its size, its
// time stamp and its bytes), read one at a time from the file. A frame may
// claim at most kMaxIvfFrameBytes, so that a damaged size allocates little.
inline constexpr std::uint32_t kMaxIvfFrameBytes = 4u << 20;

struct IvfHeader {
    std::string codec;  // the four-character code, such as "VP80"
    int width = 0;
    int height = 0;
    // Time stamps count timeScale / timeRate seconds.
    std::uint32_t timeRate = 0;
    std::uint32_t timeScale = 0;
};

struct IvfFrame {
    std::vector<std::uint8_t> bytes;
    std::int64_t stamp = 0;
};

class IvfReader {
  public:
    // Null, with the reason in `error`, when the file cannot be read or its
    // header is not an IVF one.
    static std::unique_ptr<IvfReader> open(const std::filesystem::path& file, std::string& error);

    const IvfHeader& header() const { return header_; }
    double seconds(std::int64_t stamp) const;
    // The next frame into `frame`; false at the end, with the reason in
    // problem() when the file ends inside a frame or a frame's size is over
    // the cap.
    bool next(IvfFrame& frame);
    const std::string& problem() const { return problem_; }

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    IvfReader(std::unique_ptr<std::FILE, FileCloser> file, IvfHeader header);
    std::unique_ptr<std::FILE, FileCloser> file_;
    IvfHeader header_;
    std::string problem_;
};

}  // namespace flagtable
