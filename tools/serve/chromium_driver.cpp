// SPDX-License-Identifier: MIT
#include "tools/serve/chromium_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace serve::testing {
namespace fs = std::filesystem;

// PROCTOR_CHROMIUM, when set and not empty, settles the matter alone: if it cannot be executed the
// result is "" and the fixed paths below are not tried, so a mistyped path is not hidden by some
// other browser.
std::string findChromium() {
    if (const char* set = std::getenv("PROCTOR_CHROMIUM"); set != nullptr && *set != '\0')
        return access(set, X_OK) == 0 ? set : "";
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(candidate, X_OK) == 0) return candidate;
    }
    return {};
}

Chromium::Chromium(const std::string& program, const std::string& profileDir) {
    // A browser that has gone is an error to report, not a signal to die of.
    signal(SIGPIPE, SIG_IGN);
    // `in` is the browser's input and `out` its output; in each pair [0] is read and [1] is
    // written. The pipe ends close on exec, but dup2 leaves that flag off its copies, so
    // descriptors 3 and 4 survive execv.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for chromium");
    std::vector<std::string> args = {program,
                                     "--headless",
                                     "--remote-debugging-pipe",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-renderer-backgrounding",
                                     "--disable-background-timer-throttling",
                                     "--disable-backgrounding-occluded-windows",
                                     "--autoplay-policy=no-user-gesture-required",
                                     "--user-data-dir=" + profileDir,
                                     "--window-size=1024,700"};
    // Chromium's sandbox refuses to start as root.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    // These pointers reach into the strings of `args`, so `args` must not change from here until
    // execv; the final nullptr ends the list, as execv requires.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    logFile_ = profileDir + "/chromium.log";
    const std::string logFile = logFile_;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork for chromium");
    if (pid_ == 0) {
        // Moved clear of 3 and 4 first: a pipe end may already be one of them.
        const int reads = fcntl(in[0], F_DUPFD, 10);
        const int writes = fcntl(out[1], F_DUPFD, 10);
        dup2(reads, 3);
        dup2(writes, 4);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(log, 1);
        dup2(log, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the parent then learns of the failure when its pipes break.
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept out[1] open, read would not report end of
    // file after the browser died, and receive would wait out its time instead of calling gone.
    close(in[0]);
    close(out[1]);
    toBrowser_ = in[1];
    fromBrowser_ = out[0];
}

// Asks the browser to close, and kills it when that call fails or gets no answer. The kill has to
// come before waitpid, which would otherwise wait on a browser that is still running; waitpid then
// reaps the child.
Chromium::~Chromium() {
    try {
        call("Browser.close");
    } catch (const std::exception&) {
        kill(pid_, SIGKILL);
    }
    close(toBrowser_);
    close(fromBrowser_);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// Reports the end of the log, which holds the browser's stdout and stderr, cut to its last 2000
// bytes. It always throws, so send and receive can use their byte counts after calling it on n <=
// 0.
void Chromium::gone() const {
    std::ifstream in(logFile_);
    std::ostringstream log;
    log << in.rdbuf();
    std::string text = log.str();
    if (text.size() > 2000) text = text.substr(text.size() - 2000);
    throw std::runtime_error("chromium has gone; it said:\n" + text);
}

void Chromium::send(const nlohmann::json& message) {
    const std::string text = message.dump() + '\0';
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(toBrowser_, text.data() + done, text.size() - done);
        if (n <= 0) gone();
        done += static_cast<size_t>(n);
    }
}

// Returns one message per call and keeps the remaining bytes in pending_ for the next. If a read
// brings {"id":1}, a NUL and then {"me, the first object is returned and {"me waits for its other
// half. A complete message already buffered is returned without looking at the deadline.
nlohmann::json Chromium::receive(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (const size_t end = pending_.find('\0'); end != std::string::npos) {
            nlohmann::json message = nlohmann::json::parse(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("chromium did not answer in time");
        pollfd p{fromBrowser_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left decides
        // whether to go on.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t n = read(fromBrowser_, chunk, sizeof chunk);
        if (n <= 0) gone();
        pending_.append(chunk, static_cast<size_t>(n));
    }
}

// Sends one request and reads until the answer with its id arrives, so calls run strictly one
// after another. Whatever else comes in meanwhile, such as events, is dropped. The 60 seconds
// apply to each message received, not to the whole call. An empty session addresses the browser
// itself rather than a tab.
nlohmann::json Chromium::call(const std::string& method, const nlohmann::json& params,
                              const std::string& session) {
    const int id = nextId_++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty()) message["sessionId"] = session;
    send(message);
    for (;;) {
        nlohmann::json answer = receive(60);
        if (!answer.contains("id") || answer["id"] != id) continue;  // an event
        if (answer.contains("error"))
            throw std::runtime_error(method + ": " + answer["error"].dump());
        return answer["result"];
    }
}

// The tab starts blank so that its session exists before the real navigation. Attaching with
// `flatten` is what lets call address the tab by a sessionId field in the message. The page may
// still be loading on return, so callers use waitFor before touching it.
std::string Chromium::openTab(const std::string& url) {
    const std::string context = call("Target.createBrowserContext")["browserContextId"];
    const std::string target = call(
        "Target.createTarget", {{"url", "about:blank"}, {"browserContextId", context}})["targetId"];
    const std::string session =
        call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"];
    call("Page.navigate", {{"url", url}}, session);
    return session;
}

// A script that throws still gets a normal answer from the protocol, with exceptionDetails inside,
// so call does not notice it and it is checked here. An undefined result has no value and comes
// back as null.
nlohmann::json Chromium::evaluate(const std::string& session, const std::string& expression) {
    const nlohmann::json result = call(
        "Runtime.evaluate",
        {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session);
    if (result.contains("exceptionDetails"))
        throw std::runtime_error(expression + ": " + result["exceptionDetails"].dump());
    return result["result"].value("value", nlohmann::json());
}

// Polls about every 50 ms. The parentheses keep an expression with && or || whole under the !!,
// which turns any truthy value into true. An expression that throws in the page ends the wait with
// an exception, not with false.
bool Chromium::waitFor(const std::string& session, const std::string& expression, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (evaluate(session, "!!(" + expression + ")") == true) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

// The fields that press puts into a key event. `text` is the character the key types, and is empty
// for keys that type none.
struct BrowserKey {
    std::string key;
    std::string code;
    int keyCode = 0;
    std::string text;
};

BrowserKey browserKey(const proctor::ScriptToken& token) {
    if (token.kind == proctor::ScriptToken::Kind::FunctionKey) {
        const std::string name = "F" + std::to_string(token.functionKey);
        // Function keys have consecutive virtual key codes: F1 is 112 and F10 is 121.
        return {name, name, 111 + token.functionKey, ""};
    }
    const proctor::Key key = token.key;
    if (key.isExtended()) {
        // Extended keys carry PC scan codes, turned here into the DOM's names and Windows virtual
        // key codes: 72 becomes ArrowUp with 38.
        switch (key.code()) {
            case 72:
                return {"ArrowUp", "ArrowUp", 38, ""};
            case 80:
                return {"ArrowDown", "ArrowDown", 40, ""};
            case 75:
                return {"ArrowLeft", "ArrowLeft", 37, ""};
            case 77:
                return {"ArrowRight", "ArrowRight", 39, ""};
            case 71:
                return {"Home", "Home", 36, ""};
            case 79:
                return {"End", "End", 35, ""};
            case 73:
                return {"PageUp", "PageUp", 33, ""};
            case 81:
                return {"PageDown", "PageDown", 34, ""};
            default:
                throw std::runtime_error("no browser key for " + token.text);
        }
    }
    const char c = static_cast<char>(key.code());
    if (c == '\r') return {"Enter", "Enter", 13, "\r"};
    if (c == '\x1b') return {"Escape", "Escape", 27, ""};
    if (c == '\b') return {"Backspace", "Backspace", 8, ""};
    if (c == ' ') return {" ", "Space", 32, " "};
    const std::string text(1, c);
    // Both cases of a letter share a code and a virtual key: 'd' and 'D' give KeyD and 68, and
    // only the key and text differ.
    if (std::isalpha(static_cast<unsigned char>(c)))
        return {text, std::string("Key") + static_cast<char>(std::toupper(c)), std::toupper(c),
                text};
    // A digit's ASCII code is also its virtual key code, so '5' gives Digit5 and 53.
    if (std::isdigit(static_cast<unsigned char>(c))) return {text, "Digit" + text, c, text};
    return {text, "", 0, text};
}

}  // namespace

// A Wait token only sleeps here and sends nothing to the browser. For a key, each call returns
// after the browser has answered, so the press comes before the release and successive keys keep
// their order.
void Chromium::press(const std::string& session, const proctor::ScriptToken& token) {
    if (token.kind == proctor::ScriptToken::Kind::Wait) {
        std::this_thread::sleep_for(std::chrono::duration<double>(token.waitSeconds));
        return;
    }
    const BrowserKey key = browserKey(token);
    nlohmann::json down = {{"type", "keyDown"},
                           {"key", key.key},
                           {"code", key.code},
                           {"windowsVirtualKeyCode", key.keyCode},
                           {"nativeVirtualKeyCode", key.keyCode}};
    // With no text the page gets the key event alone, as for Escape or an arrow.
    if (!key.text.empty()) {
        down["text"] = key.text;
        down["unmodifiedText"] = key.text;
    }
    call("Input.dispatchKeyEvent", down, session);
    call("Input.dispatchKeyEvent",
         {{"type", "keyUp"},
          {"key", key.key},
          {"code", key.code},
          {"windowsVirtualKeyCode", key.keyCode},
          {"nativeVirtualKeyCode", key.keyCode}},
         session);
}

}  // namespace serve::testing
