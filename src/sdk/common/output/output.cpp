#include "sdk/common/output/output.h"

#include <cerrno>
#include <ostream>
#include <streambuf>

namespace sdk::common::output {
namespace {

class streamOutput : public Output {
 public:
  explicit streamOutput(std::ostream& out) : out_(out) {}

  void Write(std::string_view text) override {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  void Flush() override { out_.flush(); }
  std::ostream& Stream() override { return out_; }
  int Error() const override { return out_.fail() ? EIO : 0; }

 private:
  std::ostream& out_;
};

class fileOutput : public Output {
 public:
  explicit fileOutput(std::FILE* file) : file_(file) {}

  void Write(std::string_view text) override {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Note();
  }

  void Flush() override {
    if (std::fflush(file_) != 0) Note();
  }

  std::ostream& Stream() override {
    if (!stream_) stream_ = std::make_unique<Stream_>(*this);
    return stream_->stream;
  }

  int Error() const override {
    if (error_ != 0) return error_;
    return std::ferror(file_) ? EIO : 0;
  }

 private:
  // Unbuffered: every character goes straight to Write, so that the order
  // with direct writes holds and the C stream does the buffering.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(fileOutput& owner) : owner_(owner) {}

   protected:
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      const char ch = traits_type::to_char_type(c);
      owner_.Write(std::string_view(&ch, 1));
      return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      owner_.Write(std::string_view(s, static_cast<size_t>(n)));
      return n;
    }
    int sync() override {
      owner_.Flush();
      return 0;
    }

   private:
    fileOutput& owner_;
  };

  struct Stream_ {
    explicit Stream_(fileOutput& owner) : buffer(owner), stream(&buffer) {}
    Buffer buffer;
    std::ostream stream;
  };

  void Note() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  std::FILE* file_;
  int error_ = 0;
  std::unique_ptr<Stream_> stream_;
};

}  // namespace

std::unique_ptr<Output> NewStreamOutput(std::ostream& out) { return std::make_unique<streamOutput>(out); }

std::unique_ptr<Output> NewFileOutput(std::FILE* file) { return std::make_unique<fileOutput>(file); }

Output& StandardOutput() {
  static fileOutput out(stdout);
  return out;
}

Output& StandardError() {
  static fileOutput err(stderr);
  return err;
}

}  // namespace sdk::common::output
