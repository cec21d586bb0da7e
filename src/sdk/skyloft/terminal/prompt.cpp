/*
 * Asks a question on an output stream, reads one line of answer and stores it, converted, in the
 * caller's destination. Resolve takes the numbered-list path when there are choices and the
 * single-value path otherwise; both fetch answers through read. The destination's current value
 * serves as the default: an accepted empty answer leaves it untouched, and so does a rejected one.
 * An unusable answer is asked for again unless NoLoop is set, whereas a failure to read ends the
 * prompt at once.
 */
#include "sdk/skyloft/terminal/prompt.h"

#include "sdk/common/strings/from_chars.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/platform/console.h"
#include "sdk/platform/type_name.h"
#include "sdk/skyloft/terminal/color.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

namespace sdk::skyloft::terminal {

// resolveSingle picks its retry message by comparing with these objects, so conversions return
// them rather than build new errors with the same text.
const common::Error ErrInputEmpty = common::NewError("input is empty");
const common::Error ErrInputNotNumber = common::NewError("input is not a number");
const common::Error ErrInputNotFloatNumber = common::NewError("input is not a floating point number");
const common::Error ErrInputNotBool = common::NewError("input must be 'y', 'n', 'yes' or 'no'");
const common::Error ErrInputOutOfRange = common::NewError("input is out of range");

namespace {

// The reason a line could not be read; the input ended unless the stream
// reports a read error.
common::Error ReadError(std::istream& in) {
  // The second argument records whether the input ended. It decides in read whether a line break
  // is still owed on a console.
  return std::make_shared<InputReadError>(in.bad() ? "read error" : "EOF", !in.bad());
}

// The longest answer line read, without its newline. Reading stops at the
// byte after it, so that endless input without a newline ends the prompt.
constexpr size_t kMaxAnswer = 4096;

common::Error TooLongError() {
  return std::make_shared<InputReadError>(
      "the answer is longer than " + std::to_string(kMaxAnswer) + " bytes", false);
}

bool InputEnded(const common::Error& reason) {
  // An error of another kind, such as a console that could not be made quiet, does not count as
  // ended input.
  auto failure = common::As<InputReadError>(reason);
  return failure && failure->InputEnded();
}

// The prompt's error for the reason a line could not be read.
common::Error CouldNotRead(const common::Error& reason) {
  // The flag is carried over from the inner error, so the caller can still tell ended input from a
  // failed read.
  return std::make_shared<InputReadError>(i18n::T("Could not read from input: ") + reason->Error(),
                                          InputEnded(reason));
}

// One line up to a newline; the end of input is an error even after some
// bytes, and so is a line longer than kMaxAnswer.
common::Result<std::string> readLine(std::istream& in) {
  std::string line;
  for (;;) {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) return common::Fail(ReadError(in));
    if (c == '\n') break;
    // Checked after the newline test, so exactly 4096 bytes and a newline pass, while a 4097th
    // byte fails. The rest of an overlong line stays in the stream.
    if (line.size() == kMaxAnswer) return common::Fail(TooLongError());
    line.push_back(static_cast<char>(c));
  }
  // A line of nothing but spaces comes out empty and is then treated as no answer.
  return std::string(common::strings::TrimSpace(line));
}

// One line without echo from a console; spaces are kept. The end of input
// ends the line, and is an error only when nothing was read.
common::Result<std::string> readPassword(std::istream& in, int fd) {
  // This object stays in scope until the function returns, so every byte of the answer is read
  // while it is in force.
  platform::QuietConsole quiet(fd);
  if (quiet.Error()) return common::Fail(common::NewError(quiet.Error()));
  std::string line;
  bool ended = false, too_long = false;
  for (;;) {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) {
      ended = true;
      break;
    }
    if (c == '\n') break;
    // One byte more for a carriage return before the newline.
    if (line.size() > kMaxAnswer) {
      too_long = true;
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxAnswer) too_long = true;
  if (too_long) return common::Fail(TooLongError());
  // Unlike readLine, this accepts "abc" followed by the end of input.
  if (ended && line.empty()) return common::Fail(ReadError(in));
  return line;
}

// The small integer types are promoted by std::to_string, so an unsigned char of 65 reads "65" and
// not "A".
template <typename V>
std::string FormatValue(const V& v) {
  if constexpr (std::is_same_v<V, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_same_v<V, std::string>) {
    return v;
  } else if constexpr (std::is_floating_point_v<V>) {
    // In decimal, never with an exponent (100000, not 1e+05), and with the
    // fewest digits that read back as the same value. The largest double
    // takes 309 digits.
    char buf[512];
    // Tiny values need the most room: 5e-324 takes "0." and 324 decimals, which still fits, so
    // r.ec is not looked at. to_chars writes no terminator, hence the length from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  } else {
    return std::to_string(v);
  }
}

// The kinds a dynamically typed holder may carry, tried in order.
template <typename F>
bool VisitAny(std::any& holder, F&& f) {
  bool found = false;
  // The null pointer arguments only carry a type. The match is exact, without conversions: long
  // and long long need separate entries even where they have the same size, and a holder with a
  // plain char or a const char* is not found.
  auto attempt = [&]<typename V>(V*) {
    if (!found && holder.type() == typeid(V)) {
      found = true;
      f(std::any_cast<V&>(holder));
    }
  };
  attempt(static_cast<bool*>(nullptr));
  attempt(static_cast<signed char*>(nullptr));
  attempt(static_cast<short*>(nullptr));
  attempt(static_cast<int*>(nullptr));
  attempt(static_cast<long*>(nullptr));
  attempt(static_cast<long long*>(nullptr));
  attempt(static_cast<unsigned char*>(nullptr));
  attempt(static_cast<unsigned short*>(nullptr));
  attempt(static_cast<unsigned int*>(nullptr));
  attempt(static_cast<unsigned long*>(nullptr));
  attempt(static_cast<unsigned long long*>(nullptr));
  attempt(static_cast<float*>(nullptr));
  attempt(static_cast<double*>(nullptr));
  attempt(static_cast<std::string*>(nullptr));
  return found;
}

// Runs before the question is shown, so nobody is asked for an answer that cannot be stored. The
// later steps rely on it: they dereference the pointer without a test and expect a dynamic holder
// to have one of the known types.
common::Error checkDestination(Destination destination) {
  return std::visit(
      [](auto* p) -> common::Error {
        using V = std::remove_pointer_t<decltype(p)>;
        if (p == nullptr) return common::NewError("invalid destination: nil");
        if constexpr (std::is_same_v<V, std::any>) {
          // The empty visitor makes this a pure test of the held type. An empty holder fails it
          // too and is reported as "nil".
          if (!VisitAny(*p, [](auto&) {})) {
            std::string type = p->has_value() ? platform::TypeName(p->type()) : "nil";
            return common::NewError("invalid destination: pointer to an interface of an unknown type " +
                                    type);
          }
        }
        return nullptr;
      },
      destination);
}

// Writes value only once the whole answer has been accepted, so a failed attempt keeps the default
// for the next one.
template <typename V>
common::Error ConvertInto(const std::string& answer, V& value) {
  if constexpr (std::is_same_v<V, bool>) {
    std::string a = common::strings::ToLower(answer);
    if (a == "y" || a == "yes") {
      value = true;
    } else if (a == "n" || a == "no") {
      value = false;
    } else {
      return ErrInputNotBool;
    }
  } else if constexpr (std::is_same_v<V, std::string>) {
    value = answer;
  } else if constexpr (std::is_floating_point_v<V>) {
    std::string_view text = answer;
    if (text.starts_with('+')) text.remove_prefix(1);
    double parsed = 0;
    auto r = common::strings::FromChars(text.data(), text.data() + text.size(), parsed);
    // The end pointer must reach the end of the text, otherwise "1.5x" would pass as 1.5. The
    // empty test covers a lone "+", whose sign has just been removed.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
      return ErrInputNotFloatNumber;
    value = static_cast<V>(parsed);
  } else if constexpr (std::is_signed_v<V>) {
    std::string_view text = answer;
    // from_chars takes no leading plus, so "+5" is parsed as "5". "+-5" keeps its plus and is
    // rejected.
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
    std::int64_t parsed = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    // A number beyond 64 bits, such as 9223372036854775808, sets r.ec and is reported as not a
    // number.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return ErrInputNotNumber;
    value = static_cast<V>(parsed);
  } else {
    std::uint64_t parsed = 0;
    // For an unsigned type from_chars accepts no sign at all, so both "-1" and "+1" are rejected.
    auto r = std::from_chars(answer.data(), answer.data() + answer.size(), parsed, 10);
    if (answer.empty() || r.ec != std::errc() || r.ptr != answer.data() + answer.size())
      return ErrInputNotNumber;
    value = static_cast<V>(parsed);
  }
  return nullptr;
}

// A dynamic holder keeps its type: one that holds the int 5 and gets the answer "8" then holds the
// int 8.
common::Error resolveValue(const std::string& answer, Destination destination) {
  return std::visit(
      [&](auto* p) -> common::Error {
        using V = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<V, std::any>) {
          common::Error err;
          VisitAny(*p, [&](auto& held) {
            std::remove_reference_t<decltype(held)> fresh{};
            err = ConvertInto(answer, fresh);
            // Assigning to the holder destroys the value that held refers to, so held must not be
            // used after this.
            if (!err) *p = fresh;
          });
          return err;
        } else {
          return ConvertInto(answer, *p);
        }
      },
      destination);
}

// The single-value question: the message with the default or yes/no hint.
std::string singlePrompt(const std::string& message, const PromptOptions& options, Destination destination) {
  // This drops the yes/no hint as well as the default.
  if (options.HideDefault) return message;
  std::string text = message;
  auto describe = [&](const auto& value) {
    using V = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<V, bool>) {
      // The capital letter marks what an empty answer means: true gives [Y/n] and false [y/N]. A
      // required answer has no default, so neither letter is raised.
      text += options.Required ? " [y/n]" : value ? " [Y/n]" : " [y/N]";
    } else if (!options.Required) {
      // An int destination holding 8080 turns "Port" into "Port (8080)"; an empty string shows as
      // "()".
      text += " (" + FormatValue(value) + ")";
    }
  };
  std::visit(
      [&](auto* p) {
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(p)>, std::any>) {
          VisitAny(*p, describe);
        } else {
          describe(*p);
        }
      },
      destination);
  return text;
}

}  // namespace

// The output stream is held by reference and must outlive the prompt.
Prompt::Prompt(std::string message, std::vector<std::string> choices, PromptOptions options, Input in,
               std::ostream& out, bool out_console)
    : message_(std::move(message)),
      choices_(std::move(choices)),
      options_(std::move(options)),
      in_(in),
      out_(out),
      out_console_(out_console) {}

common::Error Prompt::Resolve(Destination destination) {
  return choices_.empty() ? resolveSingle(destination) : resolveChoices(destination);
}

common::Result<std::string> Prompt::read(const std::string& text) {
  out_ << text << PromptColor(">") << ' ';
  // The prompt ends without a newline, so it could stay in the buffer while the read waits.
  out_.flush();
  // A negative descriptor stands for input that has no console behind it.
  bool console = in_.fd >= 0 && platform::IsTerminal(in_.fd);
  if (options_.HideInput) {
    auto answer = console ? readPassword(in_.stream, in_.fd) : readLine(in_.stream);
    // The typed line break was not echoed, so it is supplied here, after failures too. Hidden
    // input that is no console goes through readLine and is not repeated on the output.
    out_ << '\n';
    out_.flush();
    return answer;
  }
  auto answer = readLine(in_.stream);
  if (answer && !console) {
    // Piped answers are not echoed by a console, so they are written out to keep question and
    // answer together in the output.
    out_ << *answer << '\n';
    out_.flush();
  }
  // A console shows the line break typed after an answer; it shows none
  // when the input ends, nor for input that is no console.
  if (!answer && out_console_ && (!console || InputEnded(answer.error()))) {
    out_ << '\n';
    out_.flush();
  }
  return answer;
}

void Prompt::sayFailure(const std::string& text) {
  out_ << FailureColor(text) << '\n';
  out_.flush();
}

common::Error Prompt::resolveSingle(Destination destination) {
  if (common::Error err = checkDestination(destination)) {
    return common::NewError(message_ + " (" + err->Error() + ")");
  }
  // Built once for all rounds, which is right because the destination changes only when the loop
  // is about to end.
  const std::string text = singlePrompt(message_, options_, destination);
  for (;;) {
    auto answer = read(text);
    // Asking again would not help here: once the input has ended, each further read fails and the
    // loop would not stop.
    if (!answer) return CouldNotRead(answer.error());
    common::Error err;
    if (!answer->empty()) {
      // The validator sees the answer as text before conversion, and is not called for an empty
      // one. Its error keeps the conversion from running.
      if (options_.ValidateFunc) err = options_.ValidateFunc(*answer);
      if (!err) err = resolveValue(*answer, destination);
    } else if (options_.Required) {
      err = ErrInputEmpty;
    }
    if (!err) return nullptr;
    // Returned before any message is printed, so with NoLoop reporting the error is left to the
    // caller.
    if (options_.NoLoop) return err;
    if (err == ErrInputEmpty) {
      sayFailure(i18n::T("Please enter value."));
    } else if (err == ErrInputNotNumber) {
      sayFailure(i18n::T("Please enter a valid number."));
    } else if (err == ErrInputNotFloatNumber) {
      sayFailure(i18n::T("Please enter a valid floating number."));
    } else if (err == ErrInputNotBool) {
      sayFailure(i18n::T("Please enter 'y', 'n', 'yes' or 'no'."));
    } else {
      // Reached by errors other than the four above, such as the validator's own, which speak for
      // themselves.
      sayFailure(err->Error());
    }
  }
}

common::Error Prompt::resolveChoices(Destination destination) {
  // Only a plain string pointer will do; a std::any that holds a string is refused as well.
  std::string** target = std::get_if<std::string*>(&destination);
  if (target == nullptr || *target == nullptr) {
    std::string type = target != nullptr
                           ? "nil"
                           : std::visit([](auto* p) { return platform::TypeName(typeid(p)); }, destination);
    return common::NewError(message_ + " (unsupported destination type: " + type + ")");
  }
  std::string& value = **target;

  std::string text = message_;
  size_t default_index = 0;
  for (size_t i = 0; i < choices_.size(); ++i) {
    text += "\n" + std::to_string(i + 1) + ". " + choices_[i];
    // 0 means that the current value is not among the choices. With duplicates the last match
    // wins: value "b" in a, b, b gives 3.
    if (choices_[i] == value) default_index = i + 1;
  }
  text += i18n::T("\nEnter a number");
  if (!options_.HideDefault && !options_.Required) {
    text += default_index > 0 ? " (" + std::to_string(default_index) + ")" : " ()";
  }

  const long long count = static_cast<long long>(choices_.size());
  for (;;) {
    auto answer = read(text);
    if (!answer) return CouldNotRead(answer.error());
    common::Error err;
    // 0 stands for no choice made. A typed 0 fails the range check, so the two cannot be confused.
    long long chosen = 0;
    if (!answer->empty()) {
      std::string_view a = *answer;
      if (a.starts_with('+') && a.size() > 1 && a[1] != '-') a.remove_prefix(1);
      auto r = std::from_chars(a.data(), a.data() + a.size(), chosen, 10);
      // A number too large for long long ends here as not a number, and not as out of range.
      if (r.ec != std::errc() || r.ptr != a.data() + a.size()) {
        err = ErrInputNotNumber;
      } else if (chosen < 1 || chosen > count) {
        err = ErrInputOutOfRange;
      }
    } else if (options_.Required) {
      err = ErrInputEmpty;
    }
    if (!err) {
      // The list shown starts at 1, so the answer "2" picks choices_[1]. An empty answer keeps the
      // old value, even one that is not in the list.
      if (chosen > 0) value = choices_[static_cast<size_t>(chosen - 1)];
      return nullptr;
    }
    if (options_.NoLoop) return err;
    // The same hint serves all three errors, since the valid range answers each of them.
    sayFailure(i18n::T("Please enter a number between 1 to {{.Count}}.", {{"Count", std::to_string(count)}}));
  }
}

}  // namespace sdk::skyloft::terminal
