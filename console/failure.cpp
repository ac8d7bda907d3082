// SPDX-License-Identifier: MIT
#include "console/failure.h"

#include <cerrno>

namespace proctor {

// The detail follows the standard text, as in "error 53 (file not found): no program X".
Failure::Failure(int number, std::string detail)
    : number_(number), text_(describeFailure(number) + ": " + detail) {}

// A number without a case gets the default text, so building a Failure works for any int.
std::string Failure::nameOf(int number) {
    switch (number) {
        case err::kIllegalCall:
            return "illegal function call";
        case err::kOverflow:
            return "overflow";
        case err::kSubscript:
            return "subscript out of range";
        case err::kDivisionByZero:
            return "division by zero";
        case err::kDeviceTimeout:
            return "device timeout";
        case err::kDeviceFault:
            return "device fault";
        case err::kFileNotFound:
            return "file not found";
        case err::kDeviceIo:
            return "device input/output error";
        case err::kDiskFull:
            return "disk full";
        case err::kInputPastEnd:
            return "input past end of file";
        case err::kBadFileName:
            return "bad file name";
        case err::kDeviceUnavailable:
            return "device unavailable";
        case err::kPermissionDenied:
            return "permission denied";
        case err::kDiskNotReady:
            return "disk not ready";
        case err::kMediaError:
            return "disk media error";
        case err::kPathFileAccess:
            return "path/file access error";
        case err::kPathNotFound:
            return "path not found";
        default:
            return "unprintable error";
    }
}

// Static, and given the number as an argument, so the constructors can call it while the members
// are still being set up.
std::string Failure::describeFailure(int number) {
    return "error " + std::to_string(number) + " (" + nameOf(number) + ")";
}

// Takes the errno value as an argument and does not read errno itself, so a caller can save it
// before a later call changes it.
int failureNumberForErrno(int e) {
    switch (e) {
        case ENOENT:
            return err::kFileNotFound;
        case ENOTDIR:
            return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return err::kPermissionDenied;
        case EIO:
            return err::kDeviceIo;
        // A file size limit or a used-up quota counts as a full disk: in each case the write found
        // no more room.
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return err::kDiskFull;
        case EISDIR:
            return err::kPathFileAccess;
        case ENAMETOOLONG:
            return err::kBadFileName;
        case ENXIO:
        case ENODEV:
            return err::kDeviceUnavailable;
        // Any value not listed, 0 included, becomes 75, so the result is always a number that
        // nameOf has a text for.
        default:
            return err::kPathFileAccess;
    }
}

}  // namespace proctor
