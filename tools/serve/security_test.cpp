// SPDX-License-Identifier: MIT
// The server's defences, from outside as an attacker would meet them: a
// wrong or guessed password, too many attempts, a forged cookie, a
// WebSocket from another site's page, a name that climbs out of the class,
// a second session, an idle one, and a flood of input.

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "tests/support/test_files.h"
#include "tools/serve/served_class.h"

namespace serve::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Runs the server through its network interface and checks the statuses, bodies, cookies and close
// reasons it sends back. Each test first calls start(), which brings up a class with the students
// ann and bob and points a Client at its port. Client sends single HTTP requests or opens the
// terminal's WebSocket, and readToClose() follows a socket to its end. A typical test signs in,
// keeps the cookie, opens the terminal with it, and then does the one thing that should be refused
// or should end the session.
struct Answer {
    unsigned status = 0;
    std::string body;
    std::string setCookie;
};

class Client {
  public:
    explicit Client(unsigned short port) : port_(port) {}

    // Opens a new connection for every request, so nothing carries over between calls but the
    // cookie the caller passes. Network failures throw, while an HTTP refusal comes back as a
    // status.
    Answer request(http::verb verb, const std::string& target, const std::string& body = "",
                   const std::string& cookie = "", const std::string& type = "application/json") {
        beast::tcp_stream stream(context_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        http::request<http::string_body> req(verb, target, 11);
        req.set(http::field::host, host());
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        if (!body.empty()) {
            req.set(http::field::content_type, type);
            req.body() = body;
        }
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        // A response without Set-Cookie gives an empty string here, which the tests compare
        // against.
        return {res.result_int(), res.body(), std::string(res[http::field::set_cookie])};
    }

    Answer signIn(const std::string& name, const std::string& password) {
        return request(http::verb::post, "/login",
                       nlohmann::json{{"name", name}, {"password", password}}.dump());
    }

    // "proctor_session=..." from a sign-in that must work.
    std::string cookieOf(const std::string& name, const std::string& password) {
        const Answer answer = signIn(name, password);
        EXPECT_EQ(answer.status, 200u) << answer.body;
        // Keeps only the name and value, as a browser sends them back; the attributes after the
        // first semicolon are for the browser.
        return answer.setCookie.substr(0, answer.setCookie.find(';'));
    }

    // The status of an upgrade to /terminal: 101 when it would be a WebSocket.
    unsigned upgrade(const std::string& cookie, const std::string& origin) {
        beast::tcp_stream stream(context_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        http::request<http::empty_body> req(http::verb::get, "/terminal", 11);
        req.set(http::field::host, host());
        req.set(http::field::connection, "Upgrade");
        req.set(http::field::upgrade, "websocket");
        req.set(http::field::sec_websocket_version, "13");
        req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        if (!origin.empty()) req.set(http::field::origin, origin);
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::empty_body> parser;
        // Only the header matters: without this the parser could go on to expect a body, and a 101
        // answer has none.
        parser.skip(true);
        http::read_header(stream, buffer, parser);
        return parser.get().result_int();
    }

    // A WebSocket to /terminal, or nothing when it is refused.
    std::unique_ptr<websocket::stream<beast::tcp_stream>> terminal(const std::string& cookie,
                                                                   const std::string& origin) {
        auto ws = std::make_unique<websocket::stream<beast::tcp_stream>>(context_);
        beast::get_lowest_layer(*ws).connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        // The decorator holds cookie and origin by reference; that works because the handshake
        // below runs it before this function returns.
        ws->set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
            if (!cookie.empty()) req.set(http::field::cookie, cookie);
            if (!origin.empty()) req.set(http::field::origin, origin);
        }));
        beast::error_code ec;
        ws->handshake(host(), "/terminal", ec);
        // Any failed handshake gives null, so callers assert on the pointer first; upgrade() is
        // the one that tells which status was sent.
        if (ec) return nullptr;
        return ws;
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string origin() const { return "http://" + host(); }

  private:
    asio::io_context context_;
    unsigned short port_;
};

// Reads the package's output until the socket closes; the close's reason.
websocket::close_reason readToClose(websocket::stream<beast::tcp_stream>& ws,
                                    std::string* seen = nullptr) {
    beast::flat_buffer buffer;
    beast::error_code ec;
    // Each pass adds what was read before the error is tested, so output that came just ahead of
    // the close is kept.
    while (!ec) {
        ws.read(buffer, ec);
        if (seen) *seen += beast::buffers_to_string(buffer.data());
        buffer.clear();
    }
    // This error means a proper close handshake took place; a connection that was merely dropped
    // gives another one and has no reason to report.
    EXPECT_EQ(ec, websocket::error::closed) << ec.message();
    return ws.reason();
}

class Security : public ::testing::Test {
  protected:
    // Called by each test rather than from SetUp(), because the options differ. The server comes
    // first, since the client needs its port.
    void start(const std::vector<std::string>& options = {}) {
        served_ = std::make_unique<ServedClass>(std::vector<std::string>{"ann", "bob"}, options);
        client_ = std::make_unique<Client>(served_->port());
    }
    std::unique_ptr<ServedClass> served_;
    std::unique_ptr<Client> client_;
};

TEST_F(Security, SignInTakesOnlyAStudentsOwnPassword) {
    start();
    const std::string ann = served_->password("ann");
    const std::string bob = served_->password("bob");
    // Another student's password, an empty one, a name in the wrong case, an unknown name, and
    // paths that would lead to ann's directory. Only two of the eight use the exact name "ann",
    // fewer than the five failures that lock a name in the next test, so her right password can
    // still be tried below.
    const struct {
        std::string name, password;
    } refused[] = {{"ann", bob},    {"ann", ""},         {"ANN", ann},   {"nobody", ann},
                   {"../ann", ann}, {"bob/../ann", ann}, {"./ann", ann}, {"", ""}};
    for (const auto& r : refused) {
        const Answer answer = client_->signIn(r.name, r.password);
        EXPECT_EQ(answer.status, 401u) << r.name;
        // The same words for an unknown name and a wrong password, so the answer does not tell
        // which names exist.
        EXPECT_EQ(answer.body, "That name and password do not match.\n") << r.name;
        EXPECT_EQ(answer.setCookie, "") << r.name;
    }
    // A form from another site's page is plain text or form data, never JSON.
    EXPECT_EQ(client_
                  ->request(http::verb::post, "/login", "name=ann&password=" + ann, "",
                            "application/x-www-form-urlencoded")
                  .status,
              400u);
    const Answer right = client_->signIn("ann", ann);
    ASSERT_EQ(right.status, 200u) << right.body;
    EXPECT_TRUE(right.setCookie.starts_with("proctor_session=")) << right.setCookie;
    EXPECT_EQ(right.setCookie.substr(right.setCookie.find(';')),
              "; Path=/; HttpOnly; SameSite=Strict")
        << "no Secure without TLS, or the browser would never send it";
    // The prefix is 16 characters long, so the first semicolon must stand at index 80 for the
    // token to have 64.
    EXPECT_EQ(right.setCookie.find(';') - std::string("proctor_session=").size(), 64u)
        << "256 random bits";
    // The client sends the target as written, with its "..", where a browser would have resolved
    // it first.
    EXPECT_EQ(client_->request(http::verb::get, "/../class/ann/PARMS.TXT").status, 404u);
}

TEST_F(Security, TooManyAttemptsRefuseTheNameEvenWithItsPassword) {
    start();
    // Five failures fill the limit and are still answered 401; the sixth attempt gets 429 although
    // its password is right.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client_->signIn("ann", "guess" + std::to_string(i)).status, 401u);
    const Answer answer = client_->signIn("ann", served_->password("ann"));
    EXPECT_EQ(answer.status, 429u);
    EXPECT_EQ(answer.body, "Too many attempts: wait a few minutes and try again.\n");
    // Bob signs in from the same address as the five failures, so these must count against ann's
    // name without shutting out the address.
    EXPECT_EQ(client_->signIn("bob", served_->password("bob")).status, 200u)
        << "another name is not locked out";
    // The teacher's sign-in starts from a count of its own: after ann's five failures, five more
    // are answered 401 before the right password meets 429.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            client_->request(http::verb::post, "/teacher/login", R"({"password": "x"})").status,
            401u);
    EXPECT_EQ(client_
                  ->request(http::verb::post, "/teacher/login",
                            nlohmann::json{{"password", ServedClass::kTeacherPassword}}.dump())
                  .status,
              429u);
}

TEST_F(Security, TheTerminalWantsTheSessionAndThisServersPage) {
    start();
    EXPECT_EQ(client_->upgrade("", client_->origin()), 403u) << "no cookie";
    // The made-up token has the right length and form, so only a lookup among the sessions can
    // refuse it.
    EXPECT_EQ(client_->upgrade("proctor_session=" + std::string(64, 'a'), client_->origin()), 403u)
        << "a forged cookie";
    const std::string cookie = client_->cookieOf("ann", served_->password("ann"));
    // Another site, no Origin header at all (upgrade() leaves out an empty one), the literal
    // "null", and this host on another port: the whole origin has to match, port included.
    for (const std::string origin : {"http://evil.example", "", "null", "http://127.0.0.1:1"})
        EXPECT_EQ(client_->upgrade(cookie, origin), 403u) << origin;
    // The same cookie with the right origin is let in, which shows that the origin caused the four
    // refusals and that they did not end the session.
    auto ws = client_->terminal(cookie, client_->origin());
    ASSERT_TRUE(ws);
    beast::flat_buffer buffer;
    ws->read(buffer);
    EXPECT_GT(buffer.size(), 0u) << "the package's screen";
    // The teacher's pages want the teacher's session, not a student's.
    EXPECT_EQ(client_->request(http::verb::get, "/teacher/report", "", cookie).status, 403u);
    // The student's valid token is sent under the teacher's cookie name, so the server must know
    // what kind of session a token belongs to and not go by the name alone.
    EXPECT_EQ(client_
                  ->request(http::verb::get, "/teacher/report", "",
                            "proctor_teacher=" + cookie.substr(cookie.find('=') + 1))
                  .status,
              403u);
}

// A second sign-in is refused while the first session lasts (a student
// who closed the tab signs in again at once: that was a hang-up).
TEST_F(Security, OneSessionPerStudent) {
    start();
    const std::string cookie = client_->cookieOf("ann", served_->password("ann"));
    // No terminal is open yet: signing in is enough to hold the student's one session.
    const Answer second = client_->signIn("ann", served_->password("ann"));
    EXPECT_EQ(second.status, 409u);
    EXPECT_EQ(second.body,
              "ann is signed in already, on another page. Close that one first, or ask your "
              "teacher.\n");
    auto ws = client_->terminal(cookie, client_->origin());
    ASSERT_TRUE(ws);
    // 409 and not 403: the cookie and origin are good, but the session's terminal is taken.
    EXPECT_EQ(client_->upgrade(cookie, client_->origin()), 409u)
        << "the same session's test in a second tab";
    beast::flat_buffer buffer;
    ws->read(buffer);
    ws->close(websocket::close_code::going_away);  // the tab is closed
    unsigned again = 409;
    // The server notices the closed tab in its own time, so sign-in is tried every 50 ms, up to
    // 100 times or about five seconds. Any answer but 409 ends the wait, and the check below wants
    // it to be 200.
    for (int i = 0; i < 100 && again == 409; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        again = client_->signIn("ann", served_->password("ann")).status;
    }
    EXPECT_EQ(again, 200u) << "the closed tab ended the session";
}

TEST_F(Security, AnIdleSessionEnds) {
    start({"--idle-timeout", "1"});
    const std::string cookie = client_->cookieOf("ann", served_->password("ann"));
    auto ws = client_->terminal(cookie, client_->origin());
    ASSERT_TRUE(ws);
    // No key is sent, so this blocks until the server's one-second limit closes the socket.
    const websocket::close_reason reason = readToClose(*ws);
    EXPECT_EQ(reason.code, websocket::close_code::policy_error);
    EXPECT_EQ(reason.reason, "Signed out after 1 seconds without a key.");
    EXPECT_EQ(client_->signIn("ann", served_->password("ann")).status, 200u)
        << "the session is over, so a new one may start";
}

TEST_F(Security, AFloodOfInputEndsTheSession) {
    start();
    const std::string cookie = client_->cookieOf("ann", served_->password("ann"));
    auto ws = client_->terminal(cookie, client_->origin());
    ASSERT_TRUE(ws);
    ws->text(true);
    // 3000 printable characters in three messages: each is a key the filter lets through, so it is
    // the amount that ends the session and not the content.
    for (int i = 0; i < 3; ++i) ws->write(asio::buffer(std::string(1000, 'x')));
    const websocket::close_reason reason = readToClose(*ws);
    EXPECT_EQ(reason.code, websocket::close_code::policy_error);
    EXPECT_EQ(reason.reason, "Too many keys at once: the session has ended.");
}

// Esc from the main menu leaves the package: a normal close (the page
// then says "You may close this page"), and the session is over.
TEST_F(Security, LeavingThePackageEndsTheSessionNormally) {
    start();
    const std::string cookie = client_->cookieOf("ann", served_->password("ann"));
    auto ws = client_->terminal(cookie, client_->origin());
    ASSERT_TRUE(ws);
    std::string seen;
    beast::flat_buffer buffer;
    // The screen may arrive in pieces, so the text is gathered until the menu's line is whole; Esc
    // is sent only then, when the menu is there to take it.
    while (seen.find("Take the next section") == std::string::npos) {
        ws->read(buffer);
        seen += beast::buffers_to_string(buffer.data());
        buffer.clear();
    }
    ws->text(true);
    ws->write(asio::buffer(std::string("\x1b")));
    // Cleared so that "exited." has to come from output read after Esc.
    seen.clear();
    const websocket::close_reason reason = readToClose(*ws, &seen);
    EXPECT_EQ(reason.code, websocket::close_code::normal);
    EXPECT_NE(seen.find("exited."), std::string::npos) << "the package's last words reach the page";
    EXPECT_EQ(client_->signIn("ann", served_->password("ann")).status, 200u);
}

TEST_F(Security, ListeningBeyondThisMachineWithoutTlsIsWarnedOf) {
    // With port 0 the system picks a free port, so the test does not depend on a fixed one.
    start({"--listen", "0.0.0.0:0"});
    EXPECT_NE(served_->log().find("proctor serve: warning: listening on 0.0.0.0 without TLS"),
              std::string::npos)
        << served_->log();
}

// Under TLS the cookie is Secure, and the plain protocol is not spoken.
TEST_F(Security, UnderTlsTheCookieIsSecure) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Makes a key and a self-signed certificate for this run; -nodes leaves the key without a
    // passphrase, so the server can load it unattended.
    const serve::testing::Run made =
        runProgram("/usr/bin/openssl",
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/key.pem",
                    "-out", dir + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1"},
                   dir);
    ASSERT_EQ(made.status, 0) << "openssl is needed for this test: " << made.err;
    start({"--tls-cert", dir + "/cert.pem", "--tls-key", dir + "/key.pem"});
    // Client speaks plain TCP only, so this request is put together by hand: connect the lowest
    // layer, do the TLS handshake, then send HTTP through the encrypted stream.
    asio::io_context context;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_none);  // the certificate is the test's own
    beast::ssl_stream<beast::tcp_stream> stream(context, tls);
    beast::get_lowest_layer(stream).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), served_->port()));
    stream.handshake(asio::ssl::stream_base::client);
    http::request<http::string_body> req(http::verb::post, "/login", 11);
    req.set(http::field::host, client_->host());
    req.set(http::field::content_type, "application/json");
    req.body() = nlohmann::json{{"name", "ann"}, {"password", served_->password("ann")}}.dump();
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    EXPECT_EQ(res.result_int(), 200u) << res.body();
    const std::string cookie(res[http::field::set_cookie]);
    // The same attributes as without TLS, with Secure added at the end.
    EXPECT_EQ(cookie.substr(cookie.find(';')), "; Path=/; HttpOnly; SameSite=Strict; Secure");
    // The plain request is no TLS handshake, so no HTTP answer can be read and the client's read
    // or write throws.
    EXPECT_THROW(client_->signIn("bob", served_->password("bob")), boost::system::system_error)
        << "no plain HTTP on the TLS port";
}

}  // namespace
}  // namespace serve::testing
