#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/font_face.h"

namespace flagtable {

// The regular and bold faces labels use, read from the font folder when first
// asked for. A face that cannot be loaded is logged once and stays missing.
class FontSet {
  public:
    using LogFn = std::function<void(std::string_view)>;
    FontSet(std::filesystem::path folder, LogFn log);

    // The regular face stands in for a missing bold one; nullptr when neither is there.
    const FontFace* face(bool bold);

  private:
    struct Slot {
        bool tried = false;
        std::unique_ptr<FontFace> face;
    };
    const FontFace* load(Slot& slot, const char* fileName);

    std::filesystem::path folder_;
    LogFn log_;
    Slot regular_;
    Slot bold_;
};

}  // namespace flagtable
