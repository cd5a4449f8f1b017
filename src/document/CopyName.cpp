/*
 * Puts CopyPrefix before a file's leaf and keeps everything through the last '/', so "a/b.txt"
 * gives "a/w_b.txt".
 */
#include "CopyName.h"

namespace zelmora {

std::string CopyLeaf(std::string_view Leaf)
{
    std::string name(CopyPrefix);
    name += Leaf;
    return name;
}

std::string CopyPathBeside(std::string_view Path)
{
    const std::size_t slash = Path.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(Path.substr(0, start)) + CopyLeaf(Path.substr(start));
}

} // namespace zelmora
