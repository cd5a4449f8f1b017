#pragma once

#include <string>
#include <string_view>

namespace zelmora::cli {

// Text as it may safely reach a terminal on one line: control bytes (also
// the C1 controls), and bytes that are not UTF-8, are written as \n, \t, \r
// or \xHH. Names and arguments come from outside and may hold newlines or
// terminal escapes.
std::string Escaped(std::string_view text);

} // namespace zelmora::cli
