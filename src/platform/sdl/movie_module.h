#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/movie_decoder.h"

namespace flagtable {

// Opens a movie through the movie module, which the first call loads from
// beside the program (FLAGTABLE_MOVIE_MODULE names another file) and which
// then stays loaded. Any thread may call it. Null with the reason in `error`
// when the module or the movie cannot be opened.
std::unique_ptr<MovieDecoder> openMovie(const std::filesystem::path& file, std::string& error);

}  // namespace flagtable
