// SPDX-License-Identifier: MIT
#include "tools/serve/web_server.h"

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/printable_text.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
// clang-format off
#include <utility>
// clang-format on
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "tools/serve/class_directory.h"
#include "tools/serve/key_filter.h"
#include "tools/serve/limits.h"
#include "tools/serve/page.h"
#include "tools/serve/password_store.h"
#include "tools/serve/student_terminal.h"
#include "tools/serve/xterm_bundle.h"

// Serves a class's tests over HTTP or HTTPS and joins students' browsers to test programs running
// on ptys. An accepted socket becomes an HttpConnection, which gives plain requests to
// Impl::handle and an upgrade to Impl::acceptTerminal, where a TerminalLink takes the socket over.
// A sign-in stores a WebSession in sessions_ under a random token, sent as a cookie and looked up
// on later requests. Sessions, limiters and links are touched on the thread inside run(); password
// checks and the report run on checks_ and post their results back. A finished link leaves its
// process in ending_, which a timer empties.
extern char** environ;

namespace serve {
namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

namespace {

constexpr const char* kSessionCookie = "proctor_session";
constexpr const char* kTeacherCookie = "proctor_teacher";
// A sign-in's JSON has to fit in this. A larger body fails the read in HttpConnection, which then
// closes the connection without an answer.
constexpr size_t kBodyLimit = 4096;
// Both limiters, by name and by address, are built with this same window.
constexpr auto kFailureWindow = std::chrono::minutes(5);

// Makes the key of a session: 32 bytes from libsodium's random generator, written as 64 hex
// digits. Whoever presents the token is the session, so it has to stay unguessable; hex also needs
// no quoting in a cookie.
std::string randomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // The high half goes first: the byte 0xa7 becomes "a7".
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

// The value of cookie `name` in a Cookie header ("a=1; b=2"), or "".
std::string cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        // find() gives npos for the last pair, and min() turns that into the rest of the header.
        const size_t end = std::min(header.find(';'), header.size());
        std::string_view pair = header.substr(0, end);
        // Steps over the semicolon too, but not past the end. With "a=1; b=2" the first round
        // takes "a=1" and leaves " b=2", whose leading space is dropped below.
        header.remove_prefix(std::min(end + 1, header.size()));
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const size_t equals = pair.find('=');
        // The whole name has to match, so "xproctor_session=1" is not taken for "proctor_session".
        // The first match wins when a name comes twice.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
    }
    return {};
}

std::string htmlEscaped(const std::string& text) {
    return proctor::htmlEscaped(text);
}

// The output of `program args...` (no shell), or nothing when it failed.
std::optional<std::string> runForOutput(const fs::path& program,
                                        const std::vector<std::string>& args) {
    // Blocks the calling thread until the program ends, so it belongs on checks_ and not on the
    // thread that runs context_.
    int pipeFds[2];
    // Close-on-exec keeps both original descriptors out of the child, and out of other programs
    // started meanwhile. The copy that dup2 makes on the child's stdout does not carry the flag
    // and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The child reads end-of-file at once instead of sharing the server's stdin. Its stderr is not
    // redirected, so its messages go where the server's do.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all = {program.filename().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not change or go away before
    // posix_spawn returns.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, not in errno. The path is used as given, with no
    // search of PATH.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the loop below: while it is open, read()
    // would not report the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string out;
    char chunk[65536];
    ssize_t n;
    // Reads to the end before waiting for the child. The other way round, a child with more output
    // than the pipe holds would block in write() and the wait would not end. An interrupted read
    // is tried again.
    while ((n = read(pipeFds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) out.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output from a program that was killed or exited non-zero is dropped whole, so a half-made
    // report is not shown.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool isLoopback(const std::string& host) {
    if (host == "localhost") return true;
    boost::system::error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    return !ec && address.is_loopback();
}

// What the server ends: a live terminal of one session.
class TerminalLinkBase {
  public:
    // Hides the stream type, so that a session can hold a link over plain TCP or over TLS in the
    // same way.
    virtual ~TerminalLinkBase() = default;
    // May be called on a link that is already closing; the call then does nothing.
    virtual void end(websocket::close_code code, const std::string& reason) = 0;
};

// What a cookie's token stands for. It is made by a sign-in and erased when its terminal ends or
// when it has been idle too long, so a student whose link has closed signs in again.
struct WebSession {
    std::string student;  // empty for the teacher's
    bool teacher = false;
    Clock::time_point since;
    // Moved on by messages from the page's terminal, by opening the terminal and by the teacher's
    // pages. Output of the test does not count, so a screen that only draws still goes idle.
    Clock::time_point lastSeen;
    // Set once and not cleared: a session gets one terminal, and ends with it.
    bool terminalStarted = false;
    // Weak, because the link is kept alive by its own pending operations. A shared pointer here
    // would hold a dead link's socket for as long as the session lasts.
    std::weak_ptr<TerminalLinkBase> link;
};

// Holds the server's whole state without a lock. That works because one thread runs context_, and
// the jobs on checks_ use config_ and their own copies but leave sessions_, ending_ and the
// limiters alone. Code that needs those from a job must post back to context_.
class WebServer::Impl {
  public:
    Impl(ServeConfig config, std::ostream& log);
    void run();
    // Asks the socket and not the configuration, so a configured port of 0 gives the port the
    // system chose.
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

    // Called by the connections.
    void handle(Request request, const std::string& address, std::function<void(Response)> done);
    template <class Stream>
    void acceptTerminal(Stream stream, Request request);
    void touch(const std::string& token) {
        if (auto it = sessions_.find(token); it != sessions_.end())
            it->second.lastSeen = Clock::now();
    }
    // Takes over the process of a finished link and erases the session. The pointer is null when
    // no package was started.
    void terminalEnded(const std::string& token, std::unique_ptr<StudentTerminal> terminal);
    asio::io_context& context() { return context_; }
    const ServeConfig& config() const { return config_; }

  private:
    void accept();
    void everySecond();
    void login(const Request& request, const std::string& address,
               std::function<void(Response)> done);
    void teacherLogin(const Request& request, const std::string& address,
                      std::function<void(Response)> done);
    void teacherPage(const Request& request, std::function<void(Response)> done);
    void classReport(const Request& request, std::function<void(Response)> done);
    Response reply(const Request& request, http::status status, std::string body,
                   const std::string& type = "text/plain; charset=utf-8") const;
    std::string sessionCookie(const std::string& name, const std::string& token) const;
    // The pointer leads into sessions_ and is good until that session is erased, so it must not be
    // kept across an asynchronous step.
    WebSession* sessionOf(const Request& request, const char* cookie, bool teacher);
    std::string sessionTokenOf(const Request& request) const;
    bool originAllowed(const Request& request) const;

    ServeConfig config_;
    std::ostream& log_;
    // Members are built in this order and destroyed in reverse: the acceptor, timer and signal set
    // below are made from context_ and have to come after it.
    asio::io_context context_;
    // Empty when no certificate is configured. Besides choosing the kind of stream, it decides on
    // the cookie's Secure mark and the Strict-Transport-Security header.
    std::optional<asio::ssl::context> tls_;
    tcp::acceptor acceptor_;
    asio::thread_pool checks_{4};
    asio::steady_timer ticker_;
    asio::signal_set stopSignals_;
    std::string xterm_;
    std::string xtermCss_;
    std::map<std::string, WebSession> sessions_;  // by the cookie's token
    // Packages that were hung up but may still be running. The timer drops each one once it is
    // reaped.
    std::vector<std::unique_ptr<StudentTerminal>> ending_;
    AttemptLimiter byName_;
    AttemptLimiter byAddress_;
};

namespace {

// One terminal's WebSocket: the pty's output to the page as binary
// messages, the page's keys (filtered, within the budget) to the pty.
template <class Stream>
class TerminalLink : public TerminalLinkBase,
                     public std::enable_shared_from_this<TerminalLink<Stream>> {
  public:
    // Nothing starts here, since shared_from_this() works only once a shared_ptr owns the object;
    // start() does the rest.
    TerminalLink(WebServer::Impl& server, Stream stream, std::string token)
        : server_(server),
          socket_(std::move(stream)),
          pty_(server.context()),
          token_(std::move(token)),
          budget_(server.config().inputBytesPerSecond, server.config().inputBurst) {}

    void start(Request request, const fs::path& testDir) {
        // The WebSocket layer brings its own timeouts, set on the next line. A deadline left on
        // the TCP stream below it would cut a long test short.
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // A longer message fails the read, which ends the link like a closed tab.
        socket_.read_message_max(4096);
        // The handler holds a shared pointer to the link, as do the others in this class. These
        // are what keep it alive: when no operation is pending, the link is destroyed.
        socket_.async_accept(request, [self = this->shared_from_this(), testDir](
                                          beast::error_code ec) { self->accepted(ec, testDir); });
    }

    // Ends the link from the server's side, with a reason for the page. The package is hung up at
    // once, without waiting for the browser to answer the close.
    void end(websocket::close_code code, const std::string& reason) override {
        if (closing_) return;
        // Set before finish() and the close, so that handlers which run later, such as the aborted
        // pty read, do not start a second close.
        closing_ = true;
        finish();
        socket_.async_close(websocket::close_reason(code, reason),
                            [self = this->shared_from_this()](beast::error_code) {});
    }

  private:
    void accepted(beast::error_code ec, const fs::path& testDir) {
        // A failed handshake ends the session too: finish() reports to the server with no
        // terminal, and the token is erased.
        if (ec) return finish();
        try {
            terminal_ = std::make_unique<StudentTerminal>(
                TerminalStart{server_.config().proctor, testDir, packageEnvironment()});
        } catch (const std::exception& e) {
            return end(websocket::close_code::internal_error, "The test cannot be started.");
        }
        // From here pty_ owns the descriptor and closes it, while terminal_ still stands for the
        // process.
        pty_.assign(terminal_->releaseMaster());
        // The two directions run side by side, each with one read pending: pty to page here, page
        // to pty in readPage().
        readPty();
        readPage();
    }

    void readPty() {
        pty_.async_read_some(asio::buffer(ptyBuffer_),
                             [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                 // On Linux, reading the master fails with EIO once the package's
                                 // side is closed, so an error here is the usual end. It also
                                 // comes when finish() closes pty_.
                                 if (ec) return self->ptyEnded();
                                 // A copy is queued, because the next read overwrites ptyBuffer_
                                 // while this chunk may still wait to be sent.
                                 self->send(std::string(self->ptyBuffer_.data(), n));
                                 self->readPty();
                             });
    }

    // The package has ended (Esc from the menu, or its own failure): what
    // it wrote last goes out, then a normal close the page answers with
    // "You may close this page".
    void ptyEnded() {
        ptyOpen_ = false;
        // With a write under way the close is left to writeNext(). If two chunks are queued when
        // the package ends, the first completes, the second is sent, and then the empty queue with
        // ptyOpen_ false leads to closeNormally().
        if (!writing_) closeNormally();
    }

    void closeNormally() {
        if (closing_) return;
        closing_ = true;
        finish();
        socket_.async_close(websocket::close_code::normal,
                            [self = this->shared_from_this()](beast::error_code) {});
    }

    // Beast allows one write at a time on a WebSocket, so chunks wait in outgoing_ and writing_
    // tells whether the chain in writeNext() is running.
    void send(std::string bytes) {
        outgoing_.push_back(std::move(bytes));
        if (!writing_) writeNext();
    }

    void writeNext() {
        // A link that is closing drops what is still queued; one whose package has ended comes
        // here with an empty queue and closes.
        if (outgoing_.empty() || closing_) {
            writing_ = false;
            if (!ptyOpen_) closeNormally();
            return;
        }
        writing_ = true;
        // A chunk can end in the middle of a UTF-8 character, which a text message must not do.
        socket_.binary(true);
        // The buffer points into the front string, so that string stays in the queue until the
        // handler pops it. Adding to the back of a deque does not move it.
        socket_.async_write(asio::buffer(outgoing_.front()),
                            [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                self->outgoing_.pop_front();
                                if (ec) return self->finish();
                                self->writeNext();
                            });
    }

    void readPage() {
        socket_.async_read(incoming_,
                           [self = this->shared_from_this()](beast::error_code ec, size_t) {
                               if (ec) return self->finish();  // the tab closed: a hang-up
                               self->keys(beast::buffers_to_string(self->incoming_.data()));
                               // The read appends to incoming_. Without this the next message
                               // would arrive with the old keys in front of it.
                               self->incoming_.clear();
                               // keys() may just have ended the link for too much input, and then
                               // no new read is started.
                               if (!self->closing_) self->readPage();
                           });
    }

    void keys(const std::string& message) {
        // The budget is charged with the message as it came, before filtering, so bytes that are
        // thrown away count too.
        if (!budget_.take(message.size(), Clock::now()))
            return end(websocket::close_code::policy_error,
                       "Too many keys at once: the session has ended.");
        // Comes before the filter, so a message that holds no allowed key still keeps the session
        // from going idle.
        server_.touch(token_);
        const std::string allowed = allowedKeys(message);
        // After the package has ended, the page can still send keys while the last output goes
        // out; they are dropped.
        if (allowed.empty() || !ptyOpen_) return;
        [[maybe_unused]] const ssize_t n =
            write(pty_.native_handle(), allowed.data(), allowed.size());
    }

    // Once, however the link ends: the package is hung up and handed to the
    // server to be reaped, and the session is over.
    void finish() {
        if (finished_) return;
        finished_ = true;
        boost::system::error_code ignored;
        // Cancels the pending pty read. Its handler runs later with an error and goes to
        // ptyEnded(), which is why that path has to bear a finished link.
        pty_.close(ignored);
        if (terminal_) terminal_->hangUp();
        // The process may take a while to die, so the server keeps it and the link need not wait.
        // This also erases the session, and with it the token.
        server_.terminalEnded(token_, std::move(terminal_));
    }

    WebServer::Impl& server_;
    websocket::stream<Stream> socket_;
    asio::posix::stream_descriptor pty_;
    std::string token_;
    InputBudget budget_;
    std::unique_ptr<StudentTerminal> terminal_;
    std::array<char, 8192> ptyBuffer_{};
    beast::flat_buffer incoming_;
    std::deque<std::string> outgoing_;
    // True from the start of one write until the queue is found empty. After a failed write it
    // stays true, which keeps a new write from starting.
    bool writing_ = false;
    bool ptyOpen_ = true;
    // A WebSocket close has been started, by end() or closeNormally(). It differs from finished_,
    // since a read or write error finishes the link without a close.
    bool closing_ = false;
    bool finished_ = false;
};

// One HTTP connection: requests read one after another, each answered by
// the server; an upgrade to /terminal becomes a TerminalLink.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    HttpConnection(WebServer::Impl& server, Stream stream, std::string address)
        : server_(server), stream_(std::move(stream)), address_(std::move(address)) {}

    void read() {
        // A parser serves one message, so each request gets a new one. buffer_ is kept, as it may
        // already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        // Set anew for each request: a kept-open connection that does not bring a whole request
        // within 30 seconds is dropped.
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

  private:
    void onRead(beast::error_code ec) {
        if (ec) return closeQuietly();
        Request request = parser_->release();
        if (websocket::is_upgrade(request)) {
            // The deadline set in read() would otherwise go along with the stream into the
            // terminal's link.
            beast::get_lowest_layer(stream_).expires_never();
            // The stream is moved out, so this object must not touch it again. No handler is
            // pending, and the connection goes away after the return.
            return server_.acceptTerminal(std::move(stream_), std::move(request));
        }
        // The next request is not read until the answer has been written, so answers keep their
        // order even when one waits for a password check.
        server_.handle(std::move(request), address_,
                       [self = this->shared_from_this()](Response response) {
                           self->write(std::move(response));
                       });
    }

    void write(Response response) {
        // Kept in a member because async_write refers to the message until it completes.
        response_ = std::make_shared<Response>(std::move(response));
        http::async_write(stream_, *response_,
                          [self = this->shared_from_this()](beast::error_code ec, size_t) {
                              // The answer's keep-alive mark was copied from the request in
                              // reply(), so the client decides whether the connection goes on.
                              if (ec || !self->response_->keep_alive()) return self->closeQuietly();
                              self->read();
                          });
    }

    void closeQuietly() {
        beast::error_code ignored;
        // Tells the client that no more will come. The socket itself is closed when the last
        // shared pointer to this connection goes.
        beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    WebServer::Impl& server_;
    Stream stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Response> response_;
};

}  // namespace

// Does all that can fail at the start, from reading the xterm files to binding the port, and
// throws with the file or address named. When it returns the port is listening, and connections
// wait in the backlog until run() accepts them.
WebServer::Impl::Impl(ServeConfig config, std::ostream& log)
    : config_(std::move(config)),
      log_(log),
      acceptor_(context_),
      ticker_(context_),
      stopSignals_(context_, SIGINT, SIGTERM),
      byName_(config_.failuresPerName, kFailureWindow),
      byAddress_(config_.failuresPerAddress, kFailureWindow) {
    // Built once and served from memory, so changed xterm files show after a restart.
    xterm_ = bundleXterm(config_.xtermDir);
    xtermCss_ = readWhole(config_.xtermDir / "xterm.css");
    if (!config_.tlsCert.empty()) {
        tls_.emplace(asio::ssl::context::tls_server);
        // Leaves TLS 1.2 and newer.
        tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                          asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                          asio::ssl::context::no_tlsv1_1);
        boost::system::error_code ec;
        tls_->use_certificate_chain_file(config_.tlsCert.string(), ec);
        if (ec)
            throw std::runtime_error(config_.tlsCert.string() + ": not a certificate (" +
                                     ec.message() + ")");
        tls_->use_private_key_file(config_.tlsKey.string(), asio::ssl::context::pem, ec);
        if (ec)
            throw std::runtime_error(config_.tlsKey.string() + ": not the certificate's key (" +
                                     ec.message() + ")");
    }
    boost::system::error_code ec;
    const asio::ip::address address =
        asio::ip::make_address(config_.host == "localhost" ? "127.0.0.1" : config_.host, ec);
    if (ec) throw std::runtime_error(config_.host + ": not an address to listen on");
    const tcp::endpoint endpoint(address, config_.port);
    acceptor_.open(endpoint.protocol());
    // Has to be set before bind(). It lets a restarted server take its port again while old
    // connections are still in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + config_.host + ":" +
                                 std::to_string(config_.port) + " (" + ec.message() + ")");
    acceptor_.listen(asio::socket_base::max_listen_connections);
}

// Blocks until SIGINT or SIGTERM. The calling thread is the one that runs the handlers on
// context_.
void WebServer::Impl::run() {
    accept();
    everySecond();
    stopSignals_.async_wait([this](boost::system::error_code, int) {
        // Collected first, because ending a link erases its session and would pull the map's entry
        // from under the loop.
        std::vector<std::shared_ptr<TerminalLinkBase>> links;
        for (const auto& [token, session] : sessions_) {
            if (auto link = session.link.lock()) links.push_back(std::move(link));
        }
        for (const auto& link : links)
            link->end(websocket::close_code::going_away, "The server has stopped.");
        acceptor_.close();
        ticker_.cancel();
        context_.stop();
    });
    context_.run();
    // A check or report still under way uses this object, so it is waited for. What it posts to
    // the stopped context is not run.
    checks_.join();
    ending_.clear();  // hangs up and reaps what is left
}

// Keeps one accept pending and starts the next from its own handler. Closing the acceptor aborts
// the pending one, which ends the chain.
void WebServer::Impl::accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            boost::system::error_code ignored;
            // The form with an error code does not throw when the client has already gone. The
            // text is the key for the per-address limit.
            const std::string address = socket.remote_endpoint(ignored).address().to_string();
            if (tls_) {
                auto stream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(
                    beast::tcp_stream(std::move(socket)), *tls_);
                // A client that connects and does not finish the handshake is cut off after 30
                // seconds. Accepting goes on meanwhile.
                beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(30));
                stream->async_handshake(
                    asio::ssl::stream_base::server,
                    [this, stream, address](beast::error_code failed) {
                        if (failed) return;
                        // The handshake's handler owned the stream until now; the connection takes
                        // it over with the TLS session in place.
                        std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
                            *this, std::move(*stream), address)
                            ->read();
                    });
            } else {
                std::make_shared<HttpConnection<beast::tcp_stream>>(
                    *this, beast::tcp_stream(std::move(socket)), address)
                    ->read();
            }
        }
        accept();
    });
}

// Idle sessions end; hung-up packages are reaped (and killed when they
// outstay their grace).
void WebServer::Impl::everySecond() {
    const auto now = Clock::now();
    const auto idle = std::chrono::seconds(config_.idleSeconds);
    // Ending a link ends its session too: the expired are listed first.
    std::vector<std::string> expired;
    for (const auto& [token, session] : sessions_) {
        // Compares with >=: with idleSeconds at 600, a session last seen 600 seconds ago goes and
        // one seen 599 seconds ago stays. Teachers' sessions expire by the same rule.
        if (now - session.lastSeen >= idle) expired.push_back(token);
    }
    for (const std::string& token : expired) {
        const auto it = sessions_.find(token);
        if (it == sessions_.end()) continue;
        // Locked before the erase, which destroys the weak pointer. When the link then ends,
        // terminalEnded() erases the token again, which does nothing.
        const std::shared_ptr<TerminalLinkBase> link = it->second.link.lock();
        sessions_.erase(it);
        if (link)
            link->end(websocket::close_code::policy_error, "Signed out after " +
                                                               std::to_string(config_.idleSeconds) +
                                                               " seconds without a key.");
    }
    std::erase_if(ending_, [](const std::unique_ptr<StudentTerminal>& t) { return t->reaped(); });
    // Runs four times a second, so an idle session or an ended package is noticed about a quarter
    // of a second late at most when the thread is free.
    ticker_.expires_after(std::chrono::milliseconds(250));
    ticker_.async_wait([this](boost::system::error_code ec) {
        if (!ec) everySecond();
    });
}

void WebServer::Impl::terminalEnded(const std::string& token,
                                    std::unique_ptr<StudentTerminal> terminal) {
    if (terminal) ending_.push_back(std::move(terminal));
    sessions_.erase(token);
}

// Builds the answers of all routes, so that the headers below are on each of them. A caller that
// needs another value sets it on the result, as classReport() does.
Response WebServer::Impl::reply(const Request& request, http::status status, std::string body,
                                const std::string& type) const {
    Response response(status, request.version());
    response.set(http::field::server, "proctor");
    response.set(http::field::content_type, type);
    // Pages and answers depend on who is signed in, so neither the browser nor a proxy may keep
    // them.
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("X-Frame-Options", "DENY");
    response.set("Referrer-Policy", "no-referrer");
    response.set("Content-Security-Policy",
                 "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
    // Browsers remember this for a year (31536000 seconds), so it is sent just when this server
    // ends TLS itself.
    if (tls_) response.set("Strict-Transport-Security", "max-age=31536000");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Works out Content-Length from the body, so it has to come after the body is set.
    response.prepare_payload();
    return response;
}

std::string WebServer::Impl::sessionCookie(const std::string& name,
                                           const std::string& token) const {
    // HttpOnly hides the token from scripts, and SameSite=Strict keeps it off requests that other
    // sites start. With no expiry given, the browser drops it at the end of its own session; the
    // server's idle limit usually comes first.
    return name + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" + (tls_ ? "; Secure" : "");
}

WebSession* WebServer::Impl::sessionOf(const Request& request, const char* cookie, bool teacher) {
    const auto header = request[http::field::cookie];
    const std::string token = cookieValue(std::string_view(header.data(), header.size()), cookie);
    if (token.empty()) return nullptr;
    const auto it = sessions_.find(token);
    // The kind has to match as well as the token: a student's token sent under the teacher's
    // cookie name finds its session but is refused here.
    if (it == sessions_.end() || it->second.teacher != teacher) return nullptr;
    return &it->second;
}

std::string WebServer::Impl::sessionTokenOf(const Request& request) const {
    const auto header = request[http::field::cookie];
    return cookieValue(std::string_view(header.data(), header.size()), kSessionCookie);
}

// A page of this server opened the socket: the Origin names the host the
// request was sent to (either scheme, for a proxy that ends TLS).
bool WebServer::Impl::originAllowed(const Request& request) const {
    const std::string host(request[http::field::host]);
    const std::string origin(request[http::field::origin]);
    return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
}

// Picks the route and sees that `done` gets the answer, at once or from a later handler. The
// request dies when this returns, so routes that answer later copy what they need.
void WebServer::Impl::handle(Request request, const std::string& address,
                             std::function<void(Response)> done) {
    // Compared whole, query included: "/page.js?v=2" is not "/page.js" and gets the 404.
    const std::string target(request.target());
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    if (get && target == "/")
        return done(
            reply(request, http::status::ok, studentPageHtml(), "text/html; charset=utf-8"));
    if (get && target == "/page.js")
        return done(reply(request, http::status::ok, studentPageScript(), "text/javascript"));
    if (get && target == "/teacher.js")
        return done(reply(request, http::status::ok, teacherPageScript(), "text/javascript"));
    if (get && target == "/page.css")
        return done(reply(request, http::status::ok, pageCss(), "text/css"));
    if (get && target == "/xterm.js")
        return done(reply(request, http::status::ok, xterm_, "text/javascript"));
    if (get && target == "/xterm.css")
        return done(reply(request, http::status::ok, xtermCss_, "text/css"));
    if (get && target == "/teacher") return teacherPage(request, std::move(done));
    if (get && target == "/teacher/report") return classReport(request, std::move(done));
    if (request.method() == http::verb::post && target == "/login")
        return login(request, address, std::move(done));
    if (request.method() == http::verb::post && target == "/teacher/login")
        return teacherLogin(request, address, std::move(done));
    done(reply(request, http::status::not_found, "Not found.\n"));
}

namespace {

// {"name": ..., "password": ...} from a sign-in; a form from another site
// cannot send JSON without the browser asking first, which this server
// never grants.
std::optional<nlohmann::json> signInBody(const Request& request) {
    // The type's 16 characters are compared, so "application/json; charset=utf-8" passes as well.
    if (request[http::field::content_type].substr(0, 16) != "application/json") return std::nullopt;
    // With exceptions off, text that does not parse gives a discarded value, which is not an
    // object and is turned away below.
    nlohmann::json body = nlohmann::json::parse(request.body(), nullptr, false);
    if (!body.is_object()) return std::nullopt;
    return body;
}

// A missing field and one that is not a string both give "", so callers see one kind of bad input.
std::string stringField(const nlohmann::json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void WebServer::Impl::login(const Request& request, const std::string& address,
                            std::function<void(Response)> done) {
    const std::optional<nlohmann::json> body = signInBody(request);
    if (!body) return done(reply(request, http::status::bad_request, "Sign in with the form.\n"));
    const std::string name = stringField(*body, "name");
    const std::string password = stringField(*body, "password");
    const auto now = Clock::now();
    // Asked before the hash is read, so a refused attempt costs no password check.
    if (byName_.refused(name, now) || byAddress_.refused(address, now))
        return done(reply(request, http::status::too_many_requests,
                          "Too many attempts: wait a few minutes and try again.\n"));
    // A name that is no student is checked all the same, so that the time
    // of the answer does not tell which names are.
    const std::optional<Student> student = findStudent(config_.classDir, name);
    std::optional<std::string> hash;
    if (student) {
        const auto hashes = readStudentHashes(config_.classDir);
        if (auto it = hashes.find(student->name); it != hashes.end()) hash = it->second;
    }
    // Checking a password is slow on purpose, so it runs on the pool and terminals stay
    // responsive. Everything is captured by value, as the references end with this call.
    asio::post(checks_, [this, request, address, name, password, student, hash,
                         done = std::move(done)]() mutable {
        bool right = false;
        if (hash) {
            right = passwordMatches(*hash, password);
        } else {
            spendACheck(password);
        }
        // Back to the thread of context_, where the limiters and sessions_ may be touched.
        asio::post(context_, [this, request = std::move(request), address, name, student, right,
                              done = std::move(done)]() mutable {
            // The check may have waited in the pool's queue, so the failure or the session is
            // dated from now and not from the request's arrival.
            const auto at = Clock::now();
            if (!right) {
                byName_.failed(name, at);
                byAddress_.failed(address, at);
                return done(reply(request, http::status::unauthorized,
                                  "That name and password do not match.\n"));
            }
            // From here `right` is true, which needs a hash, which needs a student; that is why
            // student->name can be used without a test. The address is not told of the success, so
            // one good sign-in does not clear failures against other names.
            byName_.succeeded(name);
            for (const auto& [token, session] : sessions_) {
                // Looked up after the check and not before, since another sign-in may have
                // finished meanwhile. Nothing can come between this loop and the insert below, so
                // a student has one session at most.
                if (!session.teacher && session.student == student->name)
                    return done(reply(request, http::status::conflict,
                                      student->name +
                                          " is signed in already, on another page. Close that "
                                          "one first, or ask your teacher.\n"));
            }
            int students = 0;
            for (const auto& [token, session] : sessions_) students += session.teacher ? 0 : 1;
            // Teachers do not count. With maxSessions at 30, the thirtieth student gets in and the
            // thirty-first is refused.
            if (students >= config_.maxSessions)
                return done(reply(request, http::status::service_unavailable,
                                  "The server is full: try again in a few minutes.\n"));
            const std::string token = randomToken();
            // Both times start at the sign-in, so a student who does not open the terminal is
            // signed out by the idle limit too.
            sessions_[token] = WebSession{student->name, false, at, at, false, {}};
            log_ << "proctor serve: " << student->name << " signed in from " << address << "\n"
                 << std::flush;
            Response response = reply(request, http::status::ok, "Signed in.\n");
            response.set(http::field::set_cookie, sessionCookie(kSessionCookie, token));
            done(std::move(response));
        });
    });
}

void WebServer::Impl::teacherLogin(const Request& request, const std::string& address,
                                   std::function<void(Response)> done) {
    const std::optional<nlohmann::json> body = signInBody(request);
    if (!body) return done(reply(request, http::status::bad_request, "Sign in with the form.\n"));
    const std::string password = stringField(*body, "password");
    const auto now = Clock::now();
    // The teacher's name is one more key of the per-name limit; no
    // student's directory can be named with the slash.
    const std::string key = "/teacher";
    if (byName_.refused(key, now) || byAddress_.refused(address, now))
        return done(reply(request, http::status::too_many_requests,
                          "Too many attempts: wait a few minutes and try again.\n"));
    // Without a stored hash the sign-in cannot succeed, but it still costs a check and counts as a
    // failure.
    const std::optional<std::string> hash = readTeacherHash(config_.classDir);
    asio::post(
        checks_, [this, request, address, key, password, hash, done = std::move(done)]() mutable {
            bool right = false;
            if (hash) {
                right = passwordMatches(*hash, password);
            } else {
                spendACheck(password);
            }
            asio::post(context_, [this, request = std::move(request), address, key, right,
                                  done = std::move(done)]() mutable {
                const auto at = Clock::now();
                if (!right) {
                    byName_.failed(key, at);
                    byAddress_.failed(address, at);
                    return done(reply(request, http::status::unauthorized, "Wrong password.\n"));
                }
                byName_.succeeded(key);
                const std::string token = randomToken();
                // An empty name and the teacher mark. No search for an earlier session is made, so
                // several teacher pages can be signed in at once.
                sessions_[token] = WebSession{{}, true, at, at, false, {}};
                Response response = reply(request, http::status::ok, "Signed in.\n");
                response.set(http::field::set_cookie, sessionCookie(kTeacherCookie, token));
                done(std::move(response));
            });
        });
}

void WebServer::Impl::teacherPage(const Request& request, std::function<void(Response)> done) {
    WebSession* teacher = sessionOf(request, kTeacherCookie, true);
    // Without a session the same address shows the sign-in form, with status 200.
    if (!teacher)
        return done(
            reply(request, http::status::ok, teacherSignInHtml(), "text/html; charset=utf-8"));
    teacher->lastSeen = Clock::now();
    // Pointers into sessions_ are good here because nothing is erased before the function returns.
    std::vector<std::pair<std::string, const WebSession*>> signedIn;
    for (const auto& [token, session] : sessions_) {
        if (!session.teacher) signedIn.emplace_back(session.student, &session);
    }
    std::sort(signedIn.begin(), signedIn.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto now = Clock::now();
    std::string rows;
    for (const auto& [name, session] : signedIn) {
        const auto student = findStudent(config_.classDir, name);
        // A student whose directory is no longer found is listed as having nothing saved.
        const int finished = student ? sectionsFinished(student->testDir) : 0;
        const auto minutes = [&](Clock::time_point t) {
            return std::to_string(
                std::chrono::duration_cast<std::chrono::minutes>(now - t).count());
        };
        rows += "<tr><td class=\"student\">" + htmlEscaped(name) + "</td><td class=\"section\">" +
                (finished == 0 ? std::string("1 (none saved yet)")
                               : std::to_string(finished + 1) + " (section " +
                                     std::to_string(finished) + " saved)") +
                "</td><td>" + (session->terminalStarted ? "taking the test" : "signed in") +
                "</td><td>" + minutes(session->since) + " min</td><td>" +
                minutes(session->lastSeen) + " min</td></tr>\n";
    }
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Signed in</title><link rel=\"stylesheet\" href=\"/page.css\"></head>\n"
        "<body class=\"teacher\"><h1>Signed in: " +
        std::to_string(signedIn.size()) +
        "</h1>\n<p><a href=\"/teacher/report\">The class report</a> (made as you open it)</p>\n"
        "<table id=\"signed-in\"><thead><tr><th>Student</th><th>Section</th><th>Now</th>"
        "<th>Signed in</th><th>Last key</th></tr></thead><tbody>\n" +
        rows + "</tbody></table>\n</body></html>\n";
    done(reply(request, http::status::ok, std::move(page), "text/html; charset=utf-8"));
}

void WebServer::Impl::classReport(const Request& request, std::function<void(Response)> done) {
    WebSession* teacher = sessionOf(request, kTeacherCookie, true);
    if (!teacher)
        return done(reply(request, http::status::forbidden, "Sign in on /teacher first.\n"));
    teacher->lastSeen = Clock::now();
    // The program may run for a while, and runForOutput() blocks, so it goes to the pool like a
    // password check.
    asio::post(checks_, [this, request, done = std::move(done)]() mutable {
        std::optional<std::string> page =
            runForOutput(config_.results, {"--format", "html", config_.classDir.string()});
        asio::post(context_, [this, request = std::move(request), page = std::move(page),
                              done = std::move(done)]() mutable {
            if (!page)
                return done(reply(request, http::status::internal_server_error,
                                  "The class report could not be made: see the server's log.\n"));
            Response response =
                reply(request, http::status::ok, std::move(*page), "text/html; charset=utf-8");
            // Replaces the policy from reply() as a whole. The report gets no scripts and loads
            // nothing from outside: its styles are inline and its images are data URLs.
            response.set("Content-Security-Policy",
                         "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
            done(std::move(response));
        });
    });
}

// Checks the path, the origin, the session and the student in that order, then turns the
// connection into a terminal. A refusal is an ordinary HTTP answer, sent before any WebSocket
// handshake.
template <class Stream>
void WebServer::Impl::acceptTerminal(Stream stream, Request request) {
    const auto refuse = [&](http::status status, const std::string& why) {
        auto response = std::make_shared<Response>(reply(request, status, why + "\n"));
        // The HttpConnection has given its stream away, so nobody would read another request from
        // it.
        response->keep_alive(false);
        // The stream and the answer have to outlive this call; the handler's copies of the
        // pointers hold both until the write is done.
        auto kept = std::make_shared<Stream>(std::move(stream));
        http::async_write(*kept, *response, [kept, response](beast::error_code, size_t) {
            beast::error_code ignored;
            beast::get_lowest_layer(*kept).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    };
    if (request.target() != "/terminal") return refuse(http::status::not_found, "Not found.");
    if (!originAllowed(request))
        return refuse(http::status::forbidden, "This page did not come from this server.");
    const std::string token = sessionTokenOf(request);
    WebSession* session = sessionOf(request, kSessionCookie, false);
    if (!session) return refuse(http::status::forbidden, "Sign in first.");
    if (session->terminalStarted)
        return refuse(http::status::conflict, "This session's test is open on another page.");
    const std::optional<Student> student = findStudent(config_.classDir, session->student);
    if (!student) return refuse(http::status::not_found, "This student's test is gone.");
    // Set before the handshake completes, so a second page that asks meanwhile is already refused.
    session->terminalStarted = true;
    session->lastSeen = Clock::now();
    auto link = std::make_shared<TerminalLink<Stream>>(*this, std::move(stream), token);
    // Lets the idle limit and the stop signal reach the link. The link holds the token and not a
    // pointer to the session, which may be erased first.
    session->link = link;
    link->start(std::move(request), student->testDir);
}

WebServer::WebServer(ServeConfig config, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(config), log)) {}

WebServer::~WebServer() = default;

unsigned short WebServer::port() const {
    return impl_->port();
}

void WebServer::run() {
    impl_->run();
}

}  // namespace serve
