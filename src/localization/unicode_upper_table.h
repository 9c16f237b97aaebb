#pragma once

namespace flagtable {

// Simple upper-case mapping of one code point, as UnicodeData.txt gives it;
// code points without a mapping (digits, "ß", unassigned ones) come back unchanged.
char32_t simpleUpperCase(char32_t cp);

}  // namespace flagtable
