// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "console/failure.h"
#include "console/keys.h"

namespace proctor {

long long Backend::utcSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

namespace {
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();
}  // namespace

Console::Console(std::string programName, std::unique_ptr<Backend> backend,
                 ProgramFinder findProgram)
    : programName_(std::move(programName)),
      backend_(std::move(backend)),
      findProgram_(std::move(findProgram)) {}

void Console::moveCursor(int row, int column) {
    screen_.moveCursor(row == kKeep ? screen_.cursorRow() : row,
                       column == kKeep ? screen_.cursorColumn() : column);
}

void Console::writeAt(int row, int column, std::string_view text) {
    moveCursor(row, column);
    writeText(text);
}

std::optional<Key> Console::takeFunctionKeyRest() {
    if (functionKeyRest_.empty()) return std::nullopt;
    const Key key = Key::character(functionKeyRest_.front());
    functionKeyRest_.erase(0, 1);
    return key;
}

Key Console::takeBackendKey() {
    std::optional<RawKey> raw = backend_->pollKey();
    deliverDueTicks();
    if (!raw) return {};
    if (raw->functionKey == 0) return raw->key;
    const std::string& text = functionKeys_.at(static_cast<size_t>(raw->functionKey - 1));
    if (text.empty()) return Key::functionKey(raw->functionKey);
    functionKeyRest_ = text.substr(1);
    return Key::character(text.front());
}

Key Console::pollKey() {
    deliverDueTicks();
    if (std::optional<Key> rest = takeFunctionKeyRest()) return *rest;
    backend_->present(screen_);
    return takeBackendKey();
}

Key Console::waitKey() {
    for (;;) {
        deliverDueTicks();
        if (std::optional<Key> rest = takeFunctionKeyRest()) return *rest;
        backend_->present(screen_);
        // The wait comes before the look for a key: it returns at once for
        // one already waiting, and a terminal is not read for nothing.
        backend_->waitForInput(nextDeadline());
        if (const Key key = takeBackendKey(); !key.empty()) return key;
    }
}

void Console::idle() {
    deliverDueTicks();
    backend_->present(screen_);
    backend_->waitForInput(nextDeadline());
    deliverDueTicks();
}

void Console::setFunctionKey(int number, std::string text) {
    if (number < 1 || number > kFunctionKeys) throw Failure(err::kIllegalCall);
    functionKeys_[static_cast<size_t>(number - 1)] = std::move(text);
}

const std::string& Console::functionKey(int number) const {
    if (number < 1 || number > kFunctionKeys) throw Failure(err::kIllegalCall);
    return functionKeys_[static_cast<size_t>(number - 1)];
}

void Console::playTone(int hz, int ticks) {
    if (hz < 0 || ticks < 0) throw Failure(err::kIllegalCall);
    deliverDueTicks();
    backend_->present(screen_);
    backend_->tone(hz, ticks);
    deliverDueTicks();
}

void Console::beep() {
    backend_->present(screen_);
    backend_->beep();
}

void Console::pause(long count) {
    if (count <= 0) return;
    letTimePass(static_cast<double>(count) / kPauseCountsPerSecond);
}

void Console::letTimePass(double seconds) {
    deliverDueTicks();
    backend_->present(screen_);
    const double end = backend_->now() + seconds;
    // Sleep tick by tick so that the clock keeps time during a pause.
    for (double now = backend_->now(); now < end; now = backend_->now()) {
        backend_->sleep(std::min(end, nextDeadline()) - now);
        deliverDueTicks();
    }
}

void Console::installTickHandler(std::function<void()> handler) {
    tickHandler_ = std::move(handler);
    tickGate_ = nullptr;
    nextTick_ = backend_->now() + 1;
}

void Console::removeTickHandler() {
    tickHandler_ = nullptr;
    tickGate_ = nullptr;
}

void Console::setTickGate(std::function<bool()> ticking) {
    tickGate_ = std::move(ticking);
}

void Console::deliverDueTicks() {
    // One call per second that has fallen due, each counted once; a
    // handler that is removed midway stops the rest.
    while (tickHandler_ && backend_->now() >= nextTick_) {
        nextTick_ += 1;
        tickHandler_();
    }
}

double Console::nextDeadline() const {
    // Only a wait can let time pass, and the gate changes only between
    // waits: a tick that falls due while it is shut is dropped at the next
    // delivery, exactly as if the wait had woken for it.
    if (!tickHandler_ || (tickGate_ && !tickGate_())) return kNoDeadline;
    return nextTick_;
}

namespace {

[[noreturn]] void handOffTo(const ProgramFinder& find, std::string_view name, bool leavesPackage) {
    const std::string path = find(name);
    if (path.empty()) throw Failure(err::kFileNotFound, "no program " + std::string(name));
    const size_t slash = path.find_last_of('/');
    throw HandOff(slash == std::string::npos ? path : path.substr(slash + 1), path, leavesPackage);
}

}  // namespace

void Console::runProgram(std::string_view name) {
    handOffTo(findProgram_, name, false);
}

void Console::leavePackageFor(std::string_view name) {
    handOffTo(findProgram_, name, true);
}

void Console::restartProgram() {
    runProgram(programName_);
}

void Console::endProgram(int status, std::string report) {
    throw ProgramEnd{status, std::move(report)};
}

void Console::restore(const Screen& screen,
                      const std::array<std::string, kFunctionKeys>& functionKeys) {
    screen_ = screen;
    functionKeys_ = functionKeys;
}

}  // namespace proctor
