#pragma once

// The name a converted copy takes: "w_" and the name of its file, in the
// same folder unless the user says where. The window's Save As proposal,
// the command line's --beside and the web page's downloads all ask here.

#include <string>
#include <string_view>

namespace zelmora {

inline constexpr std::string_view CopyPrefix = "w_";

// The copy's own name for a file named Leaf (no folder).
std::string CopyLeaf(std::string_view Leaf);

// The copy beside the file at Path: the same folder, CopyLeaf of its name.
std::string CopyPathBeside(std::string_view Path);

} // namespace zelmora
