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
    // Loads both faces now, so that a missing or damaged one is reported at the
    // start and not only once some text is first drawn.
    void loadAll();

  private:
    struct Slot {
        bool tried = false;
        std::unique_ptr<FontFace> face;
    };
    // `instead` says what the app does without the face, for the log line.
    const FontFace* load(Slot& slot, const char* fileName, std::string_view instead);

    std::filesystem::path folder_;
    LogFn log_;
    Slot regular_;
    Slot bold_;
};

}  // namespace flagtable
