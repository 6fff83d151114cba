#pragma once
// The acquisition server's control protocol over TLS on TCP 25922: every message is a frame of a
// 4-byte little-endian length and that many bytes of UTF-8 XML, a <Request> from the client or an
// <Answer> from the server. Layout and commands: ControlProtocol.md beside this file.
#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace acqctl {

constexpr uint16_t kDefaultPort = 25922;
constexpr uint32_t kMaxFrame = 1024 * 1024; // a longer frame closes the connection
constexpr int kProtocolVersion = 1;
// A frame must arrive whole within this time after its first byte; a connection that sends
// nothing for kIdleMs is closed.
constexpr int kFrameTimeoutMs = 5000;
constexpr int kIdleMs = 120000;

// Results of an answer.
enum Result : int32_t {
    resOk = 0,
    resFailed = -1,      // the command could not be done (Error says why)
    resNotLoggedIn = -2, // the command needs a registered user with the right ServerControl
    resRefused = -3,     // the user is known but lacks the right
    resBadUser = -4,     // wrong user name or password
    resUnknown = -5,     // unknown command
};

// One element under the message: <Module .../>, <Line>text</Line>.
struct ControlItem {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
};

struct ControlMessage {
    bool answer = false;
    std::string command; // upper case
    std::map<std::string, std::string> attributes;
    std::vector<ControlItem> items;

    std::string attr(const std::string &key, const std::string &fallback = {}) const;
    int64_t number(const std::string &key, int64_t fallback = 0) const;
    void set(const std::string &key, const std::string &value) { attributes[key] = value; }
    void set(const std::string &key, int64_t value) { attributes[key] = std::to_string(value); }
    int32_t result() const { return static_cast<int32_t>(number("Result", resFailed)); }
};

ControlMessage request(const std::string &command);
ControlMessage answerTo(const ControlMessage &request, int32_t result, const std::string &error = {});

// The XML document of a message (no length prefix).
QByteArray toXml(const ControlMessage &message);
// A frame: length prefix + XML.
QByteArray toFrame(const ControlMessage &message);
// Parses the XML of one frame; nothing when it is not a well-formed <Request> or <Answer> with a
// Command.
std::optional<ControlMessage> fromXml(const QByteArray &xml);

// Splits frames off the front of a stream buffer.
class FrameReader {
  public:
    enum class State { NeedMore, Frame, TooLong };
    // Appends received bytes.
    void append(const QByteArray &bytes) { buffer_.append(bytes); }
    // Takes the next whole frame's XML into out.
    State next(QByteArray *out);
    bool empty() const { return buffer_.isEmpty(); }
    void clear() { buffer_.clear(); }

  private:
    QByteArray buffer_;
};

// Files of the project's own control certificate: <project folder>AcqServer/AcqSrvCtl.crt (read by
// the clients of the project) and AcqSrvCtl.key (readable by the server's user only).
std::string certificateFile(const std::string &projectFile);
std::string keyFile(const std::string &projectFile);

// "host", "host:port" or empty (127.0.0.1); false for a bad port.
bool splitHost(const std::string &text, std::string *host, uint16_t *port);

} // namespace acqctl
