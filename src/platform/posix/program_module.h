#pragma once

#include <string>

namespace flagtable {

// A symbol of a shared object beside the program, or of the file that the
// environment variable `overrideVariable` names. The desktop backend and the
// movie decoder are such modules, so that their libraries load only when they
// are needed. The module stays loaded. Null, with the reason in `error`, when
// it cannot be opened or lacks the symbol (always in the web build).
void* moduleSymbol(const char* fileName, const char* overrideVariable, const char* symbolName,
                   std::string& error);

}  // namespace flagtable
