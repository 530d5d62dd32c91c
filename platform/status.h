// The one result vocabulary of the layers below the user: a Status is success or a failure with
// the user's text, an Expected<T> is a value or such a failure. Both must be looked at
// ([[nodiscard]]). NotFound is the quiet failure (no such file), which many callers treat as "use
// the default"; CannotOpen is a file that could not be opened or created at all, as against Failed,
// one that failed once open (or any other failure), and carries the message a run ends with as
// Failed does; Cancelled is the user's stop.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tc {

class [[nodiscard]] Status {
 public:
  enum class Code { Ok, NotFound, CannotOpen, Failed, Cancelled };

  Status() = default;
  static Status Ok() { return {}; }
  static Status NotFound(std::string message = {}) { return Status(Code::NotFound, std::move(message)); }
  static Status CannotOpen(std::string message) { return Status(Code::CannotOpen, std::move(message)); }
  static Status Failed(std::string message) { return Status(Code::Failed, std::move(message)); }
  static Status Cancelled() { return Status(Code::Cancelled, {}); }

  bool ok() const { return code_ == Code::Ok; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::NotFound; }
  bool IsCannotOpen() const { return code_ == Code::CannotOpen; }
  bool IsCancelled() const { return code_ == Code::Cancelled; }
  // The user's text (empty for Ok, and for a NotFound that needs none).
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}
  Code code_ = Code::Ok;
  std::string message_;
};

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}         // NOLINT: a value converts as a success
  Expected(Status status) : value_(std::move(status)) {}  // NOLINT: so does a failure
  bool ok() const { return value_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  T& value() & { return std::get<0>(value_); }
  const T& value() const& { return std::get<0>(value_); }
  T&& value() && { return std::get<0>(std::move(value_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  // The value, or the fallback after a failure.
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
  // Success as Ok, else the failure.
  Status status() const { return ok() ? Status::Ok() : std::get<1>(value_); }

 private:
  std::variant<T, Status> value_;
};

}  // namespace tc
