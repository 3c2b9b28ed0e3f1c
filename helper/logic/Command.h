// Reads np_command's environment (NP_CMD, NP_ARG) into one command. Pure.
#pragma once
#include <optional>

namespace quillfeed {

enum class CommandKind { play, pause, toggle, next, previous, seek };

struct Command {
    CommandKind kind = CommandKind::toggle;
    std::optional<double> seekTo; // seconds; seek without a target sends nothing
};

// An unknown or missing name toggles. NP_ARG reads like the C library's atof in the C locale (text that does
// not read gives 0); a value that is not finite also gives 0.
Command parseCommand(const char *npCmd, const char *npArg);

} // namespace quillfeed
