/*
 * Feeds scripted byte streams through MessageReader and compares the statuses and bodies that come
 * out with what is expected. SourceOf turns a string into a stream that arrives in pieces of a
 * chosen size, and ReadAll drains a reader over it until kEnd, so the final entry of its result is
 * that kEnd. The table tests repeat each case with several piece sizes, since the outcome must not
 * depend on where the stream happens to be split. The summary test drives the reader directly
 * instead, because TooLarge() has to be read between two calls of Next.
 */
#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zent::lsp {
namespace {

// A source that gives `bytes` at most `step` bytes at a time.
ByteSource SourceOf(const std::string& bytes, std::size_t step) {
  // The position lives behind a shared pointer because the lambda captures by value and is not
  // mutable: it can still advance the position, and copies of the ByteSource continue from the
  // same place.
  auto position = std::make_shared<std::size_t>(0);
  return [=](char* buffer, std::size_t size) {
    // Once all bytes are given this is 0, which the reader takes as the end of the stream.
    const std::size_t n = std::min({size, step, bytes.size() - *position});
    bytes.copy(buffer, n, *position);
    *position += n;
    return n;
  };
}

// The body is empty unless the status is kMessage.
struct Read {
  MessageReader::Status status;
  std::string body;
};

std::vector<Read> ReadAll(const std::string& bytes, std::size_t step) {
  MessageReader reader(SourceOf(bytes, step));
  std::vector<Read> reads;
  for (;;) {
    std::string body;
    const auto status = reader.Next(&body);
    // A message cut short leaves its first bytes in body although Next returns kEnd, so only a
    // whole message's body is recorded.
    reads.push_back({status, status == MessageReader::Status::kMessage ? body : ""});
    if (status == MessageReader::Status::kEnd) return reads;
  }
}

using S = MessageReader::Status;

// The signed lengths are the subtle cases. "+2" is no plain decimal, so its header gives kBadFrame
// and the body "{}" is then read as the start of a header line, "{}Content-Length: 1", from which
// the reader must recover the field.
TEST(FramingTest, MessagesAndBadFramesInAnyChunking) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Read> expected;
  } cases[] = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 7\r\n\r\n[1,2,3]",
       {{S::kMessage, "{}"}, {S::kMessage, "[1,2,3]"}, {S::kEnd, ""}}},
      {"other fields, any case, blanks",
       "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  3 \r\n\r\nabc",
       {{S::kMessage, "abc"}, {S::kEnd, ""}}},
      {"bare line feeds", "Content-Length: 2\n\n{}", {{S::kMessage, "{}"}, {S::kEnd, ""}}},
      {"no length, then a message",
       "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1",
       {{S::kBadFrame, ""}, {S::kMessage, "1"}, {S::kEnd, ""}}},
      {"a length that is no number",
       "Content-Length: 12x\r\n\r\nContent-Length: 1\r\n\r\n1",
       {{S::kBadFrame, ""}, {S::kMessage, "1"}, {S::kEnd, ""}}},
      {"a signed length, its body, and the next header on the same line",
       "Content-Length: +2\r\n\r\n{}Content-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2",
       {{S::kBadFrame, ""}, {S::kMessage, "1"}, {S::kMessage, "2"}, {S::kEnd, ""}}},
      {"a signed length, its body on lines of its own, then a message",
       "Content-Length: +9\r\n\r\n{\r\n\"a\":1}\r\nContent-Length: 1\r\n\r\n1",
       {{S::kBadFrame, ""}, {S::kMessage, "1"}, {S::kEnd, ""}}},
      {"a negative length", "Content-Length: -5\r\n\r\n", {{S::kBadFrame, ""}, {S::kEnd, ""}}},
      {"cut short by the end", "Content-Length: 10\r\n\r\n{\"a\":", {{S::kEnd, ""}}},
      {"a header never ended", "Content-Length: 10\r\n", {{S::kEnd, ""}}},
      {"nothing", "", {{S::kEnd, ""}}},
  };
  for (const auto& c : cases) {
    // One byte at a time splits every CR LF and field name; the last step exceeds all these
    // inputs, so each arrives in a single call.
    for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      const auto reads = ReadAll(c.bytes, step);
      // Stops here on a mismatch, as the loop below indexes both lists by the same i.
      ASSERT_EQ(reads.size(), c.expected.size()) << c.what << ", step " << step;
      for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].status, c.expected[i].status) << c.what << " #" << i;
        EXPECT_EQ(reads[i].body, c.expected[i].body) << c.what << " #" << i;
      }
    }
  }
}

TEST(FramingTest, ABodyTooLargeIsReadPastAndTheNextMessageRead) {
  // Ten bytes over the default limit, which ReadAll's reader uses.
  const std::size_t size = kMaxMessageBytes + 10;
  std::string bytes = "Content-Length: " + std::to_string(size) + "\r\n\r\n";
  bytes.append(size, 'x');
  bytes += "Content-Length: 2\r\n\r\n{}";
  const auto reads = ReadAll(bytes, std::size_t{1} << 16);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].status, S::kTooLarge);
  EXPECT_EQ(reads[1].status, S::kMessage);
  EXPECT_EQ(reads[1].body, "{}");
}

// The members a body over the limit names, wherever they are in it and
// however its bytes come.
TEST(FramingTest, ABodyOverTheLimitIsSummarisedAsItPasses) {
  // The string outgrows kMaxHeaderLine, so the scan skips through it. The escaped quote after the
  // x's must not end it, and the brackets inside it must not change the nesting depth.
  const std::string text = "\"" + std::string(10000, 'x') + "\\\"\\\\ ]}\"";
  const struct {
    const char* what;
    std::string body;
    // Its length of 0 is a filler: the length is checked against the body's own size.
    MessageSummary expected;
  } cases[] = {
      {"a didOpen, its text last",
       R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
       R"({"uri":"file:///b/MENUS.ZNT","version":1,"text":)" +
           text + "}}}",
       {0, "textDocument/didOpen", "", "file:///b/MENUS.ZNT", "1"}},
      {"the text first, the id last, blanks and escapes",
       R"({ "params" : { "contentChanges" : [ { "text" : )" + text +
           R"( } ] , "textDocument" : { "version" : 7 , "uri" : "file:///a%20b/MENUS.ZNT" } } ,)"
           R"( "method" : "textDocument/didChange" , "id" : 42 })",
       {0, "textDocument/didChange", "42", "file:///a%20b/MENUS.ZNT", "7"}},
      {"members of the same names deeper down are not taken",
       R"({"params":{"x":{"method":"no","uri":"no"},"textDocument":[{"uri":"no"}]},"id":"a\"b",)"
       R"("text":)" +
           text + "}",
       {0, "", "\"a\\\"b\"", "", ""}},
      {"no JSON", std::string(20000, '{'), {0, "", "", "", ""}},
      {"a method longer than a header line",
       R"({"method":")" + std::string(5000, 'm') + R"(","id":1,"x":)" + text + "}",
       {0, "", "1", "", ""}},
  };
  for (const auto& c : cases) {
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      // The small second message shows that exactly the large body was consumed.
      const std::string bytes = FramedMessage(c.body) + FramedMessage("{}");
      MessageReader reader(SourceOf(bytes, step), /*max_message_bytes=*/1000);
      std::string body;
      ASSERT_EQ(reader.Next(&body), S::kTooLarge) << c.what;
      EXPECT_TRUE(body.empty()) << c.what;
      // This refers to the reader's own member, which the next call of Next overwrites, so the
      // checks come first.
      const MessageSummary& summary = reader.TooLarge();
      EXPECT_EQ(summary.length, c.body.size()) << c.what;
      EXPECT_EQ(summary.method, c.expected.method) << c.what << ", step " << step;
      // The id stays JSON text, with its quotes and escapes, while method and uri are decoded.
      EXPECT_EQ(summary.id, c.expected.id) << c.what << ", step " << step;
      // Where textDocument holds an array, the uri inside it does not count and this stays empty.
      EXPECT_EQ(summary.uri, c.expected.uri) << c.what << ", step " << step;
      EXPECT_EQ(summary.version, c.expected.version) << c.what << ", step " << step;
      ASSERT_EQ(reader.Next(&body), S::kMessage) << c.what;
      EXPECT_EQ(body, "{}");
    }
  }
  // At the limit a body is still kept.
  MessageReader reader(SourceOf(FramedMessage(std::string(1000, ' ')), 100), 1000);
  std::string body;
  EXPECT_EQ(reader.Next(&body), S::kMessage);
  // 1000 bytes against a limit of 1000: only a longer body is too large.
  EXPECT_EQ(body.size(), 1000u);
}

TEST(FramingTest, AHeaderLineOfAnyLengthIsNotKept) {
  std::string bytes(1 << 20, 'h');
  bytes += "\r\nContent-Length: 1\r\n\r\n1";
  const auto reads = ReadAll(bytes, 4096);
  // Two reads and no kBadFrame: the long line belongs to the same header as the Content-Length
  // line after it, as no blank line parts them.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].status, S::kMessage);
  EXPECT_EQ(reads[0].body, "1");
}

// Here the h's and the field share one line. Its last 4096 bytes are kept, CR included, which
// leaves 4078 h's before the 17 characters of "Content-Length: 1".
TEST(FramingTest, AHeaderAtTheEndOfALongLineIsFound) {
  std::string bytes = "Content-Length: x\r\n\r\n" + std::string(1 << 20, 'h');
  bytes += "Content-Length: 1\r\n\r\n1";
  const auto reads = ReadAll(bytes, 4096);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].status, S::kBadFrame);
  EXPECT_EQ(reads[1].status, S::kMessage);
  EXPECT_EQ(reads[1].body, "1");
}

TEST(FramingTest, FramedMessageIsReadBack) {
  // The é takes two bytes, so the body has 16 characters but a length of 17. The \r and \n in it
  // are JSON escapes, not line ends.
  const std::string body = "{\"text\":\"\xC3\xA9\\r\\n\"}";
  const std::string framed = FramedMessage(body);
  EXPECT_EQ(framed.substr(0, framed.find("\r\n\r\n")),
            "Content-Length: " + std::to_string(body.size()));
  // The two frames touch, so a length off by one would spoil the second.
  const auto reads = ReadAll(framed + framed, 5);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].body, body);
  EXPECT_EQ(reads[1].body, body);
}

}  // namespace
}  // namespace zent::lsp
