// The signals that end the session of a desktop program (SIGTERM, SIGHUP, SIGINT),
// turned into bytes on a pipe (the self-pipe), so that the message loop can handle
// them as an ordinary event. No toolkit type; used by platform/ui/qt/.
#pragma once

namespace plat::posix {

// Installs the handlers; gives the pipe's reading end (non-blocking), -1 on failure.
// Installing again gives the same pipe.
int InstallSessionSignals();
// Restores the default handlers (the pipe stays open for a later install).
void RemoveSessionSignals();
// Reads every byte waiting on the pipe; true when at least one signal arrived.
bool DrainSessionSignals(int fd);

} // namespace plat::posix
