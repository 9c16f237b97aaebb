#pragma once

#include <cstdint>
#include <string>

namespace flagtable {

// What the movie player takes from the movie module, a shared object of its
// own (libflagtable_movie.so beside the program) that alone links the
// decoding library, so that it is loaded when a movie first plays and never
// when none does. No decoding library type appears here.

enum class MovieColors { Bt601, Bt709, Jpeg };

// One picture as planar YUV 4:2:0, valid until the decoder moves on.
struct MoviePicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* planes[3] = {};
    int pitches[3] = {};
    double seconds = 0;  // when it is shown, from the movie's start
    MovieColors colors = MovieColors::Bt601;
};

class MovieDecoder {
  public:
    virtual ~MovieDecoder() = default;
    virtual double frameDuration() const = 0;
    // The picture to show next; null after the last.
    virtual const MoviePicture* pending() const = 0;
    // Decodes the picture after the pending one.
    virtual void next() = 0;
    // Why the pictures ended before the file did; empty when they did not.
    virtual const std::string& problem() const = 0;
};

// The module's one entry point: the opened movie with its first picture
// decoded, or null with the reason in `error`.
using OpenMovieFunction = MovieDecoder* (*)(const char* file, std::string* error);
inline constexpr const char* kOpenMovieSymbol = "flagtable_open_movie";
inline constexpr const char* kMovieModuleFile = "libflagtable_movie.so";

}  // namespace flagtable
