#pragma once

// The page's address options: a scripted, repeatable game for tests, set up
// as the headless runner's options would set it up.
//   ?seed=N&fps=F&scene=NAME&set=KEY=VALUE&set=...&script=TEXT&fast=SECONDS&trace=1
// Every value is URL-encoded; `script` is the runner's script text (lines
// apart by an encoded newline); `fast` runs several frames per animation frame
// until that simulated time and needs `fps`; `trace=1` adds the runner's
// --trace lines (sound, device, scene, ui) to the output.

#include <string>
#include <string_view>
#include <variant>

#include "platform/app_host.h"
#include "platform/scene.h"

namespace flagtable {

struct PageLaunch {
    HostOptions host;
    bool scripted = false;  // any option given: a test drives the page
    double fastUntil = 0;   // simulated seconds
    bool trace = false;     // the runner's --trace lines too
};

// The launch for a query string (with or without its '?'), or what is wrong with it.
std::variant<PageLaunch, std::string> parsePageQuery(std::string_view query,
                                                     const SceneTable& scenes);

}  // namespace flagtable
