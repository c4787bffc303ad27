#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane {

// An error with the chain of context sentences that led to it. The innermost
// message comes first; each caller adds one sentence above it with context().
class Error {
 public:
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  Error&& context(std::string message) && {
    chain_.push_back(std::move(message));
    return std::move(*this);
  }
  Error& context(std::string message) & {
    chain_.push_back(std::move(message));
    return *this;
  }

  // Innermost first.
  const std::vector<std::string>& chain() const { return chain_; }
  const std::string& outermost() const { return chain_.back(); }
  const std::string& innermost() const { return chain_.front(); }

  // The outermost message, then "Caused by:" and the causes, outermost cause
  // first; several causes are numbered from 0 in a five-column field.
  std::string report() const;

 private:
  std::vector<std::string> chain_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

// Adds a context sentence to the error of a failed result, if any. The
// sentence becomes a string only then: a success costs no allocation.
template <class T>
Result<T> with_context(Result<T>&& result, std::string_view message) {
  if (!result) result.error().context(std::string(message));
  return std::move(result);
}

}  // namespace veltrane

// Evaluates a Result expression; on error returns it from the enclosing
// function with one context sentence added. On success yields the value.
#define VEL_TRY_CTX(expr, message)                                          \
  ({                                                                        \
    auto vel_try_result_ = (expr);                                          \
    if (!vel_try_result_)                                                   \
      return std::unexpected(std::move(vel_try_result_.error()).context(message)); \
    std::move(vel_try_result_).value();                                     \
  })

#define VEL_TRY(expr)                                                       \
  ({                                                                        \
    auto vel_try_result_ = (expr);                                          \
    if (!vel_try_result_) return std::unexpected(std::move(vel_try_result_.error())); \
    std::move(vel_try_result_).value();                                     \
  })
