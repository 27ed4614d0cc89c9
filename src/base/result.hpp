// Errors are values: every fallible operation answers Result<T>, and the error
// carries the display text that reaches the caller unchanged.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace pos {

// Callers that must tell failures apart look at the kind; everyone else only
// passes the message on.
enum class ErrorKind {
  General,
  InvalidInput,
  NotFound,
  Conflict,
  PermissionDenied,
  Database,
  Busy,
  Io,
};

struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::General;

  Error() = default;
  Error(std::string text, ErrorKind k = ErrorKind::General) : message(std::move(text)), kind(k) {}
  Error(const char* text, ErrorKind k = ErrorKind::General) : message(text), kind(k) {}

  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message, ErrorKind kind = ErrorKind::General) {
  return std::unexpected<Error>(Error(std::move(message), kind));
}

namespace detail {
template <class T>
std::unexpected<Error> propagate(std::expected<T, Error>&& r) {
  return std::unexpected<Error>(std::move(r).error());
}
template <class T>
T unwrap(std::expected<T, Error>&& r) {
  return std::move(r).value();
}
inline void unwrap(std::expected<void, Error>&&) {}
}  // namespace detail

}  // namespace pos

// Evaluates a Result; on failure returns its error from the enclosing function,
// otherwise yields the value.
#define TRY(expr)                                                      \
  __extension__({                                                      \
    auto pos_try_result_ = (expr);                                      \
    if (!pos_try_result_) [[unlikely]]                                 \
      return ::pos::detail::propagate(std::move(pos_try_result_));     \
    ::pos::detail::unwrap(std::move(pos_try_result_));                 \
  })
