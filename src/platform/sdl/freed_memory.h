#pragma once

namespace flagtable {

// Memory the system hands out afresh costs a page fault a page when first
// written, in the frame that takes it: on a virtual machine a flag's megabyte
// texture took 3-5 ms so. After this call buffers of every size come from the
// heap, one arena for every thread, and what is freed stays there for the
// next (up to 16 MB free at its top; it grows 8 MB at a time). The pages kept
// so are read back with the rest while the desktop sleeps. Call it before any
// thread starts; it does nothing outside glibc.
void keepFreedMemoryForReuse();

}  // namespace flagtable
