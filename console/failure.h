// SPDX-License-Identifier: MIT
#pragma once
// Numbered failures: every failure of a file, device, screen position or
// calculation step reaches a program's error handling as one number.

#include <exception>
#include <string>

namespace proctor {

namespace err {
constexpr int kIllegalCall = 5;  // a screen position or argument out of range
constexpr int kOverflow = 6;
constexpr int kSubscript = 9;  // a table index beyond its size
constexpr int kDivisionByZero = 11;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kMediaError = 72;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
}  // namespace err

class Failure : public std::exception {
  public:
    explicit Failure(int number) : number_(number), text_(describeFailure(number)) {}
    Failure(int number, std::string detail);

    int number() const { return number_; }
    // "error 53 (file not found)", plus the detail when one was given.
    const char* what() const noexcept override { return text_.c_str(); }

    // The short name of an error number: "file not found".
    static std::string nameOf(int number);

  private:
    static std::string describeFailure(int number);
    int number_;
    std::string text_;
};

// Maps an errno value of a failed system call to its failure number.
int failureNumberForErrno(int errnoValue);

}  // namespace proctor
