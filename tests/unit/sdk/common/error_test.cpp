/*
 * Checks the search through chains of wrapped errors and the step from a Result to a plain error
 * pointer. Wrapper links one error to the next through Unwrap, and As follows those links from the
 * outside in until a type matches. Kind adds no behaviour and exists to give that search a
 * distinct type to find.
 */
#include "sdk/common/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sdk::common {
namespace {

// Adds a prefix to the error it wraps.
class Wrapper : public ErrorValue {
 public:
  explicit Wrapper(common::Error err) : err_(std::move(err)) {}
  std::string Error() const override { return "wrapped: " + err_->Error(); }
  std::shared_ptr<const ErrorValue> Unwrap() const override { return err_; }

 private:
  common::Error err_;
};

class Kind : public TextError {
 public:
  using TextError::TextError;
};

TEST(ErrorAs, FindsTheKindAnywhereInTheChainOfWrappedErrors) {
  Error inner = std::make_shared<Kind>("inner");
  Error twice = std::make_shared<Wrapper>(std::make_shared<Wrapper>(inner));

  // Shared pointers are compared here, so the very object made above must come back; a copy with
  // the same text would fail.
  EXPECT_EQ(As<Kind>(twice), inner);
  EXPECT_EQ(As<Kind>(inner), inner);
  // The outermost error of the kind wins.
  EXPECT_EQ(As<Wrapper>(twice), twice);
  EXPECT_EQ(twice->Error(), "wrapped: wrapped: inner");

  EXPECT_EQ(As<Kind>(std::make_shared<Wrapper>(NewError("other"))), nullptr);
  EXPECT_EQ(As<Kind>(nullptr), nullptr);
}

TEST(ErrorOf, IsNullForAValueAndTheErrorOtherwise) {
  Error err = NewError("no");
  EXPECT_EQ(ErrorOf(Result<int>(1)), nullptr);
  EXPECT_EQ(ErrorOf(Result<int>(Fail(err))), err);
}

}  // namespace
}  // namespace sdk::common
