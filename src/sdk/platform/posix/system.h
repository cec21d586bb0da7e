#pragma once

// What differs between the POSIX systems this builds for, Linux and macOS:
// each difference is one function here, written for both in system.cpp,
// and the rest of the POSIX code calls these instead of asking which
// system it is on.

namespace sdk::platform::posix {

// Makes what was written to fd durable, as the rename that follows relies
// on. Linux: fsync. macOS: fsync leaves the data in the drive's own cache,
// where a power loss takes it; fcntl(F_FULLFSYNC) flushes that too, and
// where the file system refuses it (some network and FAT file systems)
// fsync serves. Returns 0 or an errno value.
int SyncToDisk(int fd);

// Takes `signal` when it is pending for this thread, which blocks it;
// returns at once when it is not pending.
void TakePendingSignal(int signal);

// A library of the system that the plug-in opens at run time: the name
// dlopen takes, and the Debian package that provides it (empty where the
// library is part of the system, so that an error names no package).
struct SystemLibrary {
  const char* name;
  const char* package;
};

// libcurl: libcurl.so.4 from libcurl4 on Linux; on macOS the system's
// /usr/lib/libcurl.4.dylib, which lives in the dyld shared cache and not as
// a file on disk: dlopen finds it by that path all the same, so nothing
// may test for the file first.
SystemLibrary Libcurl();

// Whether a second connect on a non-blocking socket whose first connect was
// pending and has since been made answers success (once) instead of
// EISCONN. Linux does; a socket handed to a library that calls connect on
// it again is safe only where it holds.
bool RepeatedConnectAnswersMadeConnection();

// A new socket that is non-blocking and closed on exec, or -1 (errno set).
// Linux sets both as it makes the socket; macOS has no such flags for
// socket() and sets them afterwards.
int NewNonBlockingSocket(int family, int type, int protocol);

}  // namespace sdk::platform::posix
