// The framing of the language server's messages on a byte stream: a header of
// "Name: value" lines, each ended by CR LF, a blank line, then exactly
// Content-Length bytes of JSON. Other header fields (Content-Type) are read
// and ignored. No input makes the reader hold more than about one message or
// wait for bytes that will not come once the stream ends.
#ifndef ZENT_LSP_FRAMING_H_
#define ZENT_LSP_FRAMING_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zent::lsp {

inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxHeaderLine = 4096;

// What a body too large to keep says of itself: its members "method" and
// "id" and its params.textDocument's "uri" and "version", each empty where
// the body has none or one longer than kMaxHeaderLine. The body is not
// checked to be JSON.
struct MessageSummary {
  std::size_t length = 0;  // of the body, in bytes
  std::string method;
  std::string id;  // as JSON text: a number or a string in quotes
  std::string uri;
  std::string version;  // as JSON text
};

// Fills up to `size` bytes, waiting for at least one; returns 0 at the end of
// the stream (or when it fails, which ends it too).
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// Never trusts the stream: a header without a usable Content-Length is
// skipped up to its blank line, a body larger than the limit is read past
// without being kept, only its summary taken as it passes, and of a header
// line longer than kMaxHeaderLine only its end is kept. A "Content-Length"
// field that follows other bytes on its line starts a new header there: after
// a frame whose body could not be measured (a length of "+2"), the reader
// finds the next message's header even where that body and the header share
// a line.
class MessageReader {
 public:
  enum class Status {
    kMessage,   // *body holds one message
    kBadFrame,  // a header that names no length: skipped
    kTooLarge,  // a body over the limit: skipped, its summary in TooLarge()
    kEnd,       // the stream ended (a message cut short by the end included)
  };

  explicit MessageReader(ByteSource source, std::size_t max_message_bytes = kMaxMessageBytes)
      : source_(std::move(source)), max_message_bytes_(max_message_bytes) {}

  Status Next(std::string* body);
  // The summary of the body that Next last gave kTooLarge for.
  const MessageSummary& TooLarge() const { return too_large_; }

 private:
  // The next byte, or -1 at the end.
  int Get();
  // A header line without its line end; false at the end of the stream.
  bool ReadHeaderLine(std::string* line);
  ByteSource source_;
  std::size_t max_message_bytes_;
  MessageSummary too_large_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// `body` with its header, ready to be written.
std::string FramedMessage(std::string_view body);

}  // namespace zent::lsp

#endif  // ZENT_LSP_FRAMING_H_
