/*
 * Loads the regular and bold faces at most once each, on request or up front, and remembers
 * failures as well as successes.
 */
#include "platform/font_set.h"

#include <string>

namespace flagtable {
namespace {

constexpr const char* kRegularFile = "NotoSans-Regular.ttf";
constexpr const char* kBoldFile = "NotoSans-Bold.ttf";

}  // namespace

FontSet::FontSet(std::filesystem::path folder, LogFn log)
    : folder_(std::move(folder)), log_(std::move(log)) {}

const FontFace* FontSet::face(bool bold) {
    if (bold) {
        if (const FontFace* face = load(bold_, kBoldFile, "bold text is drawn in the regular face"))
            return face;
    }
    return load(regular_, kRegularFile, "text in it is not drawn");
}

void FontSet::loadAll() {
    // When the bold face is missing, this call already loads the regular one as its fallback, and
    // the next call just finds it tried.
    face(true);
    face(false);
}

const FontFace* FontSet::load(Slot& slot, const char* fileName, std::string_view instead) {
    if (!slot.tried) {
        // Set before loading, so that a failed file is not read and logged again at each request.
        slot.tried = true;
        LoadedFont loaded = FontFace::load(folder_ / fileName);
        slot.face = std::move(loaded.face);
        if (!slot.face && log_)
            log_("The font " + (folder_.filename() / fileName).generic_string() + " " +
                 loaded.error + "; " + std::string(instead));
    }
    return slot.face.get();
}

}  // namespace flagtable
