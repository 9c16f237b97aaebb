#pragma once

#include <string>
#include <vector>

namespace flagtable {

class Runtime;

// The runner's dump: one line per object of the loaded scenes, parents first:
//   PATH active=0|1 tag=TAG [alpha=A] [text="..."] [on=0|1] [value=V] [sprite=NAME]
//        [rect=X,Y,W,H drawn=A] [ink=X,Y,W,H size=S]
// `rect` is the object's bounds on screen (pixels from the bottom-left) for
// objects on a canvas and drawn world objects; `drawn` the alpha it is drawn
// with (0: not drawn); `ink` and `size` a text label's laid-out glyphs and
// their pixel size. It reads what the frame's draw list holds.
std::vector<std::string> dumpObjects(Runtime& runtime);

}  // namespace flagtable
