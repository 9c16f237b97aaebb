#pragma once

// The headless runner: runs the real scenes in simulated time and prints one
// line per event, stamped with the simulated time of its frame ("%.3f").
//
//   T log TEXT                      every debug-log line
//   T dump PATH active=0|1 tag=TAG [alpha=A] [text="..."] [on=0|1] [value=V] [sprite=NAME]
//          [rect=X,Y,W,H drawn=A] [ink=X,Y,W,H size=S]   (see object_dump.h)
// and with --trace also
//   T scene load|preload|activate|loaded NAME
//   T sound play NAME POINT | stop NAME | volume NAME V | pitch NAME V | fade NAME DURATION TARGET
//   T device vibrate | movie FILE | url URL
//   T ui click OBJECT-NAME

#include <iosfwd>

#include "platform/launch_options.h"

namespace flagtable {

// Returns the process exit code.
int runHeadless(const RunnerOptions& options, const SceneTable& scenes, std::ostream& out,
                std::ostream& err);

}  // namespace flagtable
