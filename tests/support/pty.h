#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace support {

// A pseudo-terminal pair: the slave side is a console for the code under
// test, the master side is the keyboard and screen of the test.
class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }

  // Types text on the keyboard.
  void Type(const std::string& text);
  // What the terminal has shown (echo included) within the time limit;
  // returns early once nothing more arrives for a short while.
  std::string ReadScreen(std::chrono::milliseconds limit = std::chrono::milliseconds(500));
  // What the terminal has shown until `text` appears in it, or until the
  // time limit when it never does.
  std::string ReadScreenUntil(std::string_view text, std::chrono::milliseconds limit);
  // Closes this side's copy of the slave (after handing it to a child).
  void CloseSlave();
  // Everything shown until every copy of the slave is closed.
  std::string ReadUntilClosed();
  // Whether the slave side currently echoes typed characters.
  bool EchoOn() const;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// An unbuffered input stream over a file descriptor (one byte per read, so
// nothing is read ahead of the line being answered).
class FdInputStream : public std::istream {
 public:
  explicit FdInputStream(int fd);

  // Runs `before` each time the stream is about to wait for a byte from its
  // descriptor: the sign that the code under test has begun to read.
  void OnRead(std::function<void()> before) { buffer_.before = std::move(before); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : fd_(fd) {}
    std::function<void()> before;

   protected:
    int_type underflow() override;

   private:
    int fd_;
    char byte_ = 0;
  };
  Buffer buffer_;
};

}  // namespace support
