// zent --lsp: a language server for the three menu sources, speaking the
// Language Server Protocol 3.17 over standard input and output. Nothing is
// ever written to a board.
#ifndef ZENT_LSP_SERVER_H_
#define ZENT_LSP_SERVER_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lsp/framing.h"
#include "platform/disk.h"

namespace zent::lsp {

struct ServerOptions {
  bool utf8 = false;  // the sources are kept as UTF-8 (--utf8)
  // The largest message taken. A document sent in a larger one is taken as
  // closed, its findings not shown, until a change gives its whole text, it
  // is opened again, or it is saved within the limit.
  std::size_t max_message_bytes = kMaxMessageBytes;
};

// One reader (the caller of Handle) and one worker thread. The reader keeps
// the open documents and answers nothing itself but protocol errors; every
// request is answered by the worker, in the order received, and every change
// of a document schedules a check of its board on the worker. A check that a
// newer change overtook while it ran is dropped: its diagnostics are never
// published, and the newer check follows. Requests that need what a check saw
// wait for the check of the board's latest text.
class Server {
 public:
  // `send` receives each outgoing message body (JSON), from either thread,
  // one at a time.
  Server(std::function<void(const std::string&)> send, ServerOptions options, Disk& host);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Takes one incoming message body. False once an exit notification came:
  // nothing more is read.
  bool Handle(std::string_view body);
  // A frame that could not be read (no length).
  void BadFrame();
  // A message over the limit, which was not kept.
  void TooLarge(const MessageSummary& message);
  // Waits for the worker to finish what it was given; the exit code of the
  // process: 0 after shutdown, 1 otherwise.
  int Finish();
  // Waits for the worker to finish what it is doing, leaving undone what it
  // has not begun.
  void Abandon();
  // How many boards the server keeps what a check saw of: those with an
  // open source, and those waiting for a check.
  std::size_t BoardsHeld();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The whole process: messages from standard input until exit or its end,
// or until SIGINT, SIGTERM or SIGHUP (InstallEndRequestHandler).
int RunLanguageServer(ServerOptions options);

}  // namespace zent::lsp

#endif  // ZENT_LSP_SERVER_H_
