/*
 * Reads an IVF file front to back: open() checks the file and its header and hands out a reader,
 * then next() takes one frame per call from where the last read ended. There is no seeking, so the
 * calls must follow file order. Numbers are assembled byte by byte, whatever the host's byte
 * order. Failures in open() come back as text with the file's name, later ones are kept in
 * problem_.
 */
#include "platform/sdl/movie/ivf_reader.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace flagtable {
namespace {

constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 12;

// Starts at the highest byte: for 20 00 (hex) the value goes from 0 to 0x20, which is 32. A count
// over 8 would shift the top bytes out.
std::uint64_t littleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Needs kHeaderBytes readable bytes at b, which open() has made sure of. The error carries no file
// name; open() puts it in front.
std::optional<IvfHeader> parseHeader(const std::uint8_t* b, std::string& error) {
    if (std::memcmp(b, "DKIF", 4) != 0) {
        error = "not an IVF file";
        return std::nullopt;
    }
    // The frames are read from right behind these 32 bytes, so a header of another length would
    // put every frame header at the wrong offset.
    if (littleEndian(b + 6, 2) != kHeaderBytes) {
        error = "an IVF header of another size";
        return std::nullopt;
    }
    IvfHeader h;
    h.codec.assign(reinterpret_cast<const char*>(b + 8), 4);
    h.width = static_cast<int>(littleEndian(b + 12, 2));
    h.height = static_cast<int>(littleEndian(b + 14, 2));
    h.timeRate = static_cast<std::uint32_t>(littleEndian(b + 16, 4));
    h.timeScale = static_cast<std::uint32_t>(littleEndian(b + 20, 4));
    // seconds() divides by timeRate, so a zero must not get past here.
    if (h.width == 0 || h.height == 0 || h.timeRate == 0 || h.timeScale == 0) {
        error = "an IVF header without a picture size or a time base";
        return std::nullopt;
    }
    return h;
}

}  // namespace

IvfReader::IvfReader(std::unique_ptr<std::FILE, FileCloser> file, IvfHeader header)
    : file_(std::move(file)), header_(std::move(header)) {}

std::unique_ptr<IvfReader> IvfReader::open(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // On Linux fopen can open a directory for reading, and it would wait on a pipe without a
    // writer, so other kinds of file are turned away first.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.filename().string() + ": " +
                (ec ? ec.message()
                    : std::string(std::filesystem::exists(file, ec) ? "not a regular file"
                                                                    : "No such file or directory"));
        return nullptr;
    }
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) {
        error = file.filename().string() + ": " + std::strerror(errno);
        return nullptr;
    }
    std::uint8_t bytes[kHeaderBytes];
    if (std::fread(bytes, 1, kHeaderBytes, f.get()) != kHeaderBytes) {
        error = file.filename().string() + ": shorter than an IVF header";
        return nullptr;
    }
    auto header = parseHeader(bytes, error);
    if (!header) {
        error = file.filename().string() + ": " + error;
        return nullptr;
    }
    // The constructor is private, which make_unique cannot reach.
    return std::unique_ptr<IvfReader>(new IvfReader(std::move(f), std::move(*header)));
}

double IvfReader::seconds(std::int64_t stamp) const {
    // With timeRate 30 and timeScale 1, stamp 45 is 1.5 seconds. Converting to double first keeps
    // the product from overflowing or losing its fraction.
    return static_cast<double>(stamp) * header_.timeScale / header_.timeRate;
}

bool IvfReader::next(IvfFrame& frame) {
    std::uint8_t head[kFrameHeaderBytes];
    const std::size_t got = std::fread(head, 1, kFrameHeaderBytes, file_.get());
    // Nothing read is the normal end and leaves problem_ empty; 1 to 11 bytes mean a cut file.
    if (got != kFrameHeaderBytes) {
        if (got != 0) problem_ = "the file ends inside a frame header";
        return false;
    }
    const auto size = static_cast<std::uint32_t>(littleEndian(head, 4));
    // Checked before the resize, so a damaged size never reaches the allocation. Exactly 4194304
    // bytes still passes.
    if (size > kMaxIvfFrameBytes) {
        problem_ = "a frame of " + std::to_string(size) + " bytes";
        return false;
    }
    frame.stamp = static_cast<std::int64_t>(littleEndian(head + 4, 8));
    // Passing the same frame again reuses its capacity. After a false return its contents are not
    // a whole frame.
    frame.bytes.resize(size);
    if (std::fread(frame.bytes.data(), 1, size, file_.get()) != size) {
        problem_ = "the file ends inside a frame";
        return false;
    }
    return true;
}

}  // namespace flagtable
