#pragma once
// The one error object. Code that meets a failure it cannot handle throws
// `new ErrorDescriptor(code, format, ...)`; only the entry point and the window/timer procedures
// catch it. The catcher owns the pointer.

#include <cstdint>
#include <memory>

class ErrorDescriptor {
  public:
    // format may be null: the message then stays null and shows as "Error".
    ErrorDescriptor(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ~ErrorDescriptor();
    ErrorDescriptor(const ErrorDescriptor&) = delete;
    ErrorDescriptor& operator=(const ErrorDescriptor&) = delete;

    int32_t code() const { return code_; }
    const char* message() const { return message_.get(); } // null when none

    // A "Stop" box: "message (code)" when the code is not 0, else the message alone.
    void show() const;

  private:
    int32_t code_;
    std::unique_ptr<char[]> message_;
};
