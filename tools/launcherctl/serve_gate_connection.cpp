/*
 * Plays the gate side of one connection. Run optionally sends a corrupt frame, sends a token
 * challenge (possibly in pieces), reads and checks the launcher's answer, sends the scripted
 * frames, and then logs each further frame until the peer closes or the service stops. Every wait
 * polls both the socket and the service's stop pipe, so Stop ends each phase. Any false return
 * from the helpers ends Run quietly. Frames go out as '#payload!' and are read back through
 * CutFrame.
 */
#include "serve_gate_connection.hpp"

#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>

#include "core/gate/frame.hpp"
#include "core/gate/text_codec.hpp"

namespace launcherctl {

namespace {

// A fresh token of 24 letters and digits.
std::string RandomToken() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 24> random{};
    // The token bytes come from OpenSSL's generator. A failure throws, which ends the connection
    // through the service's catch.
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw std::runtime_error("no random bytes for the token");
    std::string token;
    for (const unsigned char byte : random)
        token += kChars[byte % (sizeof kChars - 1)];
    return token;
}

// Received frames are logged only when they are plain printable ASCII, so a peer cannot forge
// log lines.
std::string Loggable(const std::string& payload) {
    for (const char c : payload) {
        const auto byte = static_cast<unsigned char>(c);
        // Any byte outside space to tilde, including tab and newline, replaces the whole payload
        // by its size, as in "(5 bytes, not printable)".
        if (byte < 0x20 || byte > 0x7E)
            return "(" + std::to_string(payload.size()) + " bytes, not printable)";
    }
    return payload;
}

}  // namespace

GateConnection::GateConnection(int fd, int stop_fd, std::string peer,
                               const GateServiceOptions& options)
    : fd_(fd), stop_fd_(stop_fd), peer_(std::move(peer)), options_(options) {}

GateConnection::~GateConnection() {
    ::close(fd_);
}

void GateConnection::Run() {
    if (options_.corrupt_token) {
        const std::string corrupt = launcher::gate::GateEncodeText(options_.keys.alphabet, "*bad*");
        // The pause lets the bad frame arrive on its own before the real challenge. A stop during
        // the pause ends the connection.
        if (!Send("#" + corrupt + "!") || !Pause(200))
            return;
        LogLine("gate: corrupt token sent to " + peer_);
    }
    const std::string token = RandomToken();
    std::string payload;
    if (!SendToken("#" + EncodeTokenChallenge(options_.keys, token) + "!"))
        return;
    if (!NextPayload(payload) || !CheckAnswer(token, payload))
        return;
    for (const std::string& scripted : options_.after_handshake) {
        if (!Send("#" + scripted + "!"))
            return;
    }
    while (NextPayload(payload))
        LogLine("gate: frame from " + peer_ + ": " + Loggable(payload));
}

bool GateConnection::CheckAnswer(const std::string& token, const std::string& payload) {
    // payload is never empty here, since NextPayload only returns non-empty payloads. Its first
    // character must be a digit, and the rest is the answer checked against the token.
    const bool has_digit = std::isdigit(static_cast<unsigned char>(payload.front())) != 0;
    if (has_digit && IsTokenAnswerCorrect(options_.keys, token, payload.substr(1))) {
        LogLine("gate: handshake ok from " + peer_);
        return true;
    }
    LogLine("gate: handshake failed from " + peer_ + ": " +
            (has_digit ? "wrong answer" : "no sequence digit"));
    return false;
}

bool GateConnection::SendToken(const std::string& frame) {
    const std::size_t pieces = static_cast<std::size_t>(std::max(1, options_.split_token));
    // Ceiling division: a 25-byte frame with split_token 3 gives step 9 and pieces of 9, 9 and 7
    // bytes. A split_token of 0 or below counts as 1.
    const std::size_t step = std::max<std::size_t>(1, (frame.size() + pieces - 1) / pieces);
    for (std::size_t at = 0; at < frame.size(); at += step) {
        // Pauses only between pieces, and gives up if the stop pipe fires meanwhile.
        if (at > 0 && !Pause(50))
            return false;
        if (!Send(frame.substr(at, step)))
            return false;
    }
    return true;
}

bool GateConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        // Short writes are resumed from where they stopped.
        const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool GateConnection::Pause(int milliseconds) {
    pollfd stop{stop_fd_, POLLIN, 0};
    // poll returns 0 only on timeout, so a stop signal or a poll error makes the pause report
    // false.
    return ::poll(&stop, 1, milliseconds) == 0;
}

bool GateConnection::NextPayload(std::string& payload) {
    for (;;) {
        // Frames already buffered are returned before reading more, and empty payloads are
        // skipped. A buffer with no '!' waits for more bytes.
        while (buffer_.size() >= 2 && buffer_.find('!') != std::string::npos) {
            auto cut = launcher::gate::CutFrame(buffer_);
            buffer_ = std::move(cut.remainder);
            if (!cut.payload.empty()) {
                payload = std::move(cut.payload);
                return true;
            }
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        // Blocks without a timeout until data arrives or the stop pipe becomes readable.
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            return false;
        std::array<char, 4096> chunk{};
        const ssize_t count = ::recv(fd_, chunk.data(), chunk.size(), 0);
        // Zero from recv means the peer closed. That and any error both end the connection with
        // one log line.
        if (count <= 0) {
            LogLine("gate: closed " + peer_);
            return false;
        }
        buffer_.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

}  // namespace launcherctl
