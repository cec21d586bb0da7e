/*
 * Drives a pseudo-terminal from the test's side: text written to the master arrives as typed
 * input, and what a program prints on the slave is read back from the master. The screen readers
 * stop on a time limit, a quiet spell or an expected text, while ReadUntilClosed relies on every
 * slave descriptor being closed, so CloseSlave has to come first.
 */
#include "support/pty.h"

#include "support/openpty.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace support {

Pty::Pty() {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
}

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void Pty::Type(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from where it stopped.
    ssize_t n = write(master_, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("cannot type on the pseudo-terminal");
    done += static_cast<size_t>(n);
  }
}

namespace {

// What the terminal shows within `limit`, until `until` shows when it is
// not empty; each wait for more output lasts at most `idle`.
std::string ReadFrom(int master, std::chrono::milliseconds limit, std::chrono::milliseconds idle,
                     std::string_view until) {
  std::string screen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (until.empty() || screen.find(until) == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master, POLLIN, 0};
    // With 5000 ms left and an idle of 100 the wait is 100 ms; with 40 ms left it is 40.
    if (poll(&p, 1, static_cast<int>(std::min(left, idle).count())) <= 0) break;
    char buf[512];
    ssize_t n = read(master, buf, sizeof(buf));
    if (n <= 0) break;
    screen.append(buf, static_cast<size_t>(n));
  }
  return screen;
}

}  // namespace

std::string Pty::ReadScreen(std::chrono::milliseconds limit) {
  return ReadFrom(master_, limit, std::chrono::milliseconds(100), {});
}

std::string Pty::ReadScreenUntil(std::string_view text, std::chrono::milliseconds limit) {
  // Passing the limit as idle too means a pause in the output does not end the wait early.
  return ReadFrom(master_, limit, limit, text);
}

void Pty::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  // Keeps the destructor, or a second call, from closing the descriptor number again.
  slave_ = -1;
}

std::string Pty::ReadUntilClosed() {
  std::string screen;
  char buf[512];
  ssize_t n;
  // Linux reports EIO once the last slave descriptor is closed.
  while ((n = read(master_, buf, sizeof(buf))) > 0) screen.append(buf, static_cast<size_t>(n));
  return screen;
}

bool Pty::EchoOn() const {
  termios mode{};
  tcgetattr(slave_, &mode);
  return (mode.c_lflag & ECHO) != 0;
}

// The base is built before buffer_ exists, so it starts with a null buffer; rdbuf then attaches
// the real one and clears the error state.
FdInputStream::FdInputStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

FdInputStream::Buffer::int_type FdInputStream::Buffer::underflow() {
  if (before) before();
  ssize_t n = ::read(fd_, &byte_, 1);
  if (n != 1) return traits_type::eof();
  // The buffer holds one byte, so nothing is read ahead and `before` runs ahead of each read.
  setg(&byte_, &byte_, &byte_ + 1);
  return traits_type::to_int_type(byte_);
}

}  // namespace support
