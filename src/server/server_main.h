// The server process's entry: construct the server for the device library
// named on the command line, serve IBiDiServer on the endpoint named like the
// share block until the watchdog stops it.
#ifndef BIDI_SERVER_SERVER_MAIN_H
#define BIDI_SERVER_SERVER_MAIN_H

/// Runs the server for argv[1] (a UTF-8 path), on the listening socket a
/// service manager handed over when there is one. Returns 1 when that
/// socket is not the endpoint the server would create (one line on stderr
/// says why), else 0: without an argument, without a usable library, when
/// another server serves the same library file title, when the endpoint or
/// the interface cannot be registered, and after an idle stop. When no other
/// server serves the library but this one cannot (library missing or
/// unloadable, runtime directory or lock files unusable), one line on
/// standard error says why. The server object itself is destroyed by the
/// exit handlers.
int BiDiServerMain(int argc, char** argv);

#endif  // BIDI_SERVER_SERVER_MAIN_H
