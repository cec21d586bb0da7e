#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>

namespace sdk::common::rest {

// A TCP connection opened while libcurl is still being loaded, for the
// first connection libcurl then makes: loading libcurl and the libraries
// under it takes milliseconds that the connection's handshake can use.
// One connection per process at a time; its life:
//
// - StartPreConnect starts a non-blocking connection to the host when it
//   is an address, or resolves the name on a thread of its own (a thread
//   costs more than the connection saves when nothing is to be resolved)
//   and starts one to the first address found;
// - TakePreConnected hands it to the first new connection libcurl asks a
//   socket for, when that is for the same address, once it is made;
// - any other outcome (another address, a connection that failed or is
//   not made by the deadline, a host not resolved yet) closes it, and the
//   caller opens a socket of its own as if nothing had been started;
// - SettlePreConnect closes it when the request it was started for has
//   ended without taking it.
//
// Thread-safe. A resolution still running at the process's end holds
// nothing the exit waits for.

// Starts a connection to `host` (a name or an address, without brackets)
// at `port`, unless one is started and not settled yet. Returns at once;
// false when nothing was started (always, on systems other than Linux).
bool StartPreConnect(const std::string& host, const std::string& port);

// Whether a connection was started and is neither taken nor settled: a
// request's new connection may then ask for it.
bool PreConnectPending();

// The connected socket when `address` (of a stream socket) is the address
// it was opened to, waiting for a connection still being made until
// `deadline`; -1 otherwise, and the started connection, if any, is closed.
// Only the first call can take it.
int TakePreConnected(int family, int socktype, const sockaddr* address, socklen_t length,
                     std::chrono::steady_clock::time_point deadline);

// Closes a started connection that nobody took, and lets a new one start.
void SettlePreConnect();

}  // namespace sdk::common::rest
