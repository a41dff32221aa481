#pragma once
// The outcome of reading or writing an image: a value, or a message that says what was wrong
// with the bytes, fit to show the user.

#include <string>
#include <utility>
#include <variant>

namespace image {

struct Error {
    std::string message;
};

template <typename T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& operator*() { return std::get<T>(state_); }
    const T& operator*() const { return std::get<T>(state_); }
    T* operator->() { return &std::get<T>(state_); }
    const T* operator->() const { return &std::get<T>(state_); }

    // Empty when ok().
    const std::string& error() const {
        static const std::string none;
        const Error* e = std::get_if<Error>(&state_);
        return e ? e->message : none;
    }

  private:
    std::variant<T, Error> state_;
};

}  // namespace image
