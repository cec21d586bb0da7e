#pragma once

#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace sdk::common {

// Base of every error value. Error objects are immutable once built.
class ErrorValue {
 public:
  virtual ~ErrorValue() = default;
  // The error's text, as shown to a user.
  virtual std::string Error() const = 0;
  // The error this one wraps and adds to, or null. As<T> looks through it.
  virtual std::shared_ptr<const ErrorValue> Unwrap() const { return nullptr; }
};

// An error is a shared pointer to an immutable error object; null means no
// error. Identity (a package-wide value such as ErrInvalidUsage) is pointer
// equality; the kind of an error is found with As<T>.
// Both Error and Result are [[nodiscard]]: dropping one is a compile warning.
class [[nodiscard]] Error : public std::shared_ptr<const ErrorValue> {
 public:
  using Base = std::shared_ptr<const ErrorValue>;

  Error() noexcept = default;
  Error(std::nullptr_t) noexcept {}  // NOLINT: null means no error, as for a pointer.
  template <typename Y>
    requires std::is_convertible_v<Y*, const ErrorValue*>
  Error(const std::shared_ptr<Y>& err) noexcept : Base(err) {}  // NOLINT: implicit like a pointer.
  template <typename Y>
    requires std::is_convertible_v<Y*, const ErrorValue*>
  Error(std::shared_ptr<Y>&& err) noexcept : Base(std::move(err)) {}  // NOLINT: implicit like a pointer.
};

template <typename T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using Base = std::expected<T, Error>;
  using Base::Base;

  Result(const Base& other) : Base(other) {}             // NOLINT: implicit on purpose.
  Result(Base&& other) : Base(std::move(other)) {}       // NOLINT: implicit on purpose.
};

// A plain error with a fixed text.
class TextError : public ErrorValue {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return text_; }

 private:
  std::string text_;
};

// Builds a plain error with the given text.
Error NewError(std::string text);

// The text of an error, or the empty text for no error.
std::string ErrorText(const Error& err);

// The first error of kind T in the chain of err and the errors it wraps
// (ErrorValue::Unwrap), else null.
template <typename T>
std::shared_ptr<const T> As(const Error& err) {
  for (std::shared_ptr<const ErrorValue> e = err; e; e = e->Unwrap()) {
    if (auto found = std::dynamic_pointer_cast<const T>(e)) return found;
  }
  return nullptr;
}

// The error of a result, or null when it holds a value.
template <typename T>
Error ErrorOf(const std::expected<T, Error>& result) {
  return result ? Error() : result.error();
}

// An unexpected result carrying the error, for returning from Result<T> functions.
inline std::unexpected<Error> Fail(Error err) { return std::unexpected<Error>(std::move(err)); }

}  // namespace sdk::common
