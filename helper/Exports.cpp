// Quillfeed's two exports, called by perl as extension subroutines. Each ends the process.
#include <cstdlib>

extern "C" {
__attribute__((visibility("default"))) void np_stream() { std::_Exit(0); }
__attribute__((visibility("default"))) void np_command() { std::_Exit(0); }
}
