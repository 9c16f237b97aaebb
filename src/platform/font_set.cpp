#include "platform/font_set.h"

#include <string>

namespace flagtable {

FontSet::FontSet(std::filesystem::path folder, LogFn log)
    : folder_(std::move(folder)), log_(std::move(log)) {}

const FontFace* FontSet::face(bool bold) {
    if (bold) {
        if (const FontFace* face = load(bold_, "NotoSans-Bold.ttf")) return face;
    }
    return load(regular_, "NotoSans-Regular.ttf");
}

const FontFace* FontSet::load(Slot& slot, const char* fileName) {
    if (!slot.tried) {
        slot.tried = true;
        LoadedFont loaded = FontFace::load(folder_ / fileName);
        slot.face = std::move(loaded.face);
        if (!slot.face && log_)
            log_("Cannot load the font " + (folder_.filename() / fileName).generic_string() + ": " +
                 loaded.error);
    }
    return slot.face.get();
}

}  // namespace flagtable
