#pragma once

// openpty(): glibc declares it in <pty.h>, macOS and the BSDs in <util.h>.
// Zig's macOS headers leave <util.h> out; the function is libSystem's.
#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<util.h>)
#include <util.h>
#else
struct termios;
struct winsize;
extern "C" int openpty(int* leader, int* follower, char* name, struct termios* settings,
                       struct winsize* size);
#endif
