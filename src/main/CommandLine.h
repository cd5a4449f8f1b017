#pragma once

// The file named on the program's command line (`zelmora FILE`).

#include <QString>

namespace zelmora {

// The first argument after the program's name (after a "--", the one that
// follows it), made absolute against the current folder, its bytes kept
// exact; empty when there is none. argv is what the application left of the
// command line once it took its own options.
QString CommandLineFile(int argc, const char* const* argv);

} // namespace zelmora
