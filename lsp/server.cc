#include "lsp/server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "common/command_line.h"
#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/failure.h"
#include "common/file_session.h"
#include "common/host_paths.h"
#include "common/menu_record.h"
#include "common/utf8_text.h"
#include "lsp/board_check.h"
#include "lsp/board_disk.h"
#include "lsp/code_actions.h"
#include "lsp/documents.h"
#include "lsp/features.h"
#include "lsp/framing.h"
#include "platform/console.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"
#include "platform/process_memory.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"

namespace zent::lsp {

using json = nlohmann::json;

namespace {

// Error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;
constexpr int kRequestCancelled = -32800;

// The deepest nesting of arrays and objects taken in a message; the
// protocol's deepest is far less. Values are copied and freed by recursion,
// so a deeper one is never kept: its message is answered with an error.
constexpr int kMaxNesting = 64;

json ToJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}
json ToJson(const Range& range) {
  return {{"start", ToJson(range.start)}, {"end", ToJson(range.end)}};
}

// A missing member or one of the wrong type throws json::exception, which becomes kInvalidParams
// for a request and is dropped for a notification. Negative numbers pass; OffsetOf clamps them.
Position PositionFrom(const json& value) {
  return Position{value.at("line").get<std::int64_t>(), value.at("character").get<std::int64_t>()};
}
Range RangeFrom(const json& value) {
  return Range{PositionFrom(value.at("start")), PositionFrom(value.at("end"))};
}

// Not derived from std::exception, so it needs a catch clause of its own, as in AnswerOnWorker.
struct ParamsError {
  std::string message;
};

// Thrown where a request's work finds it cancelled.
struct Cancelled {};

// A size in bytes as people say it: "64 MB", "1000 bytes".
std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

struct Server::State {
  // Called from both threads, but by one at a time, under `send_mutex`.
  std::function<void(const std::string&)> send;
  ServerOptions options;
  Disk& host;

  // Only the reader: the protocol's own state.
  bool initialized = false;
  bool shut_down = false;
  bool exited = false;
  // The client tells of changed files when asked to (dynamic registration).
  bool can_watch = false;

  // Shared with the worker, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  DocumentStore documents;
  struct Board {
    std::uint64_t generation = 0;  // raised by every change of its documents
    bool check_queued = false;
    std::shared_ptr<const BoardView> view;
    std::uint64_t view_generation = 0;
    std::set<std::string> published;  // URIs last sent with diagnostics
  };
  std::map<std::string, Board> boards;
  // Documents last sent in a message over the limit, by path: their text is
  // not known, so they are checked as closed and their findings not shown.
  // A save then makes the file's text theirs, unless a change came after it.
  struct Oversized {
    std::string uri;
    std::int64_t version = 0;
    bool saved = false;
  };
  std::map<std::string, Oversized> oversized;
  // The requests given to the worker and not yet answered, by their id as
  // JSON text: each one's flag is raised by its $/cancelRequest.
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> pending;

  // Apart from `mutex`, so that a write that blocks on the client does not lock up the documents.
  std::mutex send_mutex;
  std::thread worker;

  State(std::function<void(const std::string&)> send_to, ServerOptions server_options,
        Disk& host_disk)
      : send(std::move(send_to)), options(server_options), host(host_disk) {
    // Started in the body, when the members that Work uses have been constructed.
    worker = std::thread([this] { Work(); });
  }

  void Send(const json& message) {
    // By default dump throws on a string that is not valid UTF-8; here the bad bytes become
    // U+FFFD, so source text in any encoding can appear in a message. Serializing is done before
    // the lock is taken.
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    std::lock_guard<std::mutex> lock(send_mutex);
    send(body);
  }
  void Respond(const json& id, json result) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  // `id` is null where the request's own id could not be read.
  void Fail(const json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }
  void Notify(const std::string& method, json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // ---- The worker.

  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
  }

  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        // The wait also ends when `stopping` is set, but the thread leaves only with an empty
        // queue: jobs posted before the stop, the answer to shutdown among them, are still run.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Run without the lock: jobs lock `mutex` themselves, and a std::mutex locked twice by one
      // thread deadlocks.
      job();
    }
  }

  // A check of `board` is due (the reader, with `mutex` held).
  void ScheduleCheckLocked(const std::string& board) {
    Board& state = boards[board];
    // Raised even when a check is already queued, as that check reads the generation only when it
    // starts. Three edits in a row take it from 0 to 3 with one job, which then checks the text of
    // generation 3.
    ++state.generation;
    if (state.check_queued) return;
    state.check_queued = true;
    // Pushed directly, since Post would lock the mutex that the caller already holds. `board` is
    // captured by copy because the reference is gone by the time the job runs.
    jobs.push_back([this, board] { RunCheck(board); });
    wake.notify_one();
  }

  // Checks the board's latest text and publishes the diagnostics, unless a
  // newer change came meanwhile. Returns the view (worker only), or nothing
  // when no source of the board is open.
  std::shared_ptr<const BoardView> RunCheck(const std::string& board) {
    std::map<std::string, OpenText> texts;
    std::map<std::string, std::string> uris;
    std::map<std::string, std::int64_t> versions;
    std::uint64_t generation = 0;
    UriColon uri_colon = UriColon::kEscaped;
    {
      std::unique_lock<std::mutex> lock(mutex);
      Board& state = boards[board];
      state.check_queued = false;
      generation = state.generation;
      uri_colon = documents.uri_colon();
      for (const Document* document : documents.OfBoard(board)) {
        if (!SourceFileOf(BaseNameOf(document->path))) continue;
        texts[document->path] = OpenText{document->text, document->line_starts};
        uris[document->path] = document->uri;
        versions[document->path] = document->version;
      }
      const bool saved_oversized =
          std::any_of(oversized.begin(), oversized.end(), [&](const auto& entry) {
            return entry.second.saved && DirectoryOf(entry.first) == board;
          });
      if (texts.empty() && !saved_oversized) {
        // No source of the board is open: its diagnostics are cleared and
        // what its checks saw is let go, until a source is opened again.
        std::vector<json> cleared;
        for (const std::string& uri : state.published) {
          cleared.push_back({{"uri", uri}, {"diagnostics", json::array()}});
        }
        boards.erase(board);
        lock.unlock();
        for (json& params : cleared) Notify("textDocument/publishDiagnostics", std::move(params));
        return nullptr;
      }
    }
    auto view = std::make_shared<BoardView>(CheckBoardSources(board, texts, options.utf8, host));
    view->uri_colon = uri_colon;
    for (SourceText& source : view->sources) {
      const auto it = uris.find(source.path);
      source.uri = it != uris.end() ? it->second : UriOfPath(source.path, uri_colon);
    }
    std::vector<json> notices;
    {
      std::lock_guard<std::mutex> lock(mutex);
      Board& state = boards[board];
      if (state.generation != generation) return view;  // overtaken: dropped
      TakeSavedOversizedLocked(*view, &versions);
      state.view = view;
      state.view_generation = generation;
      notices = Publish(state, *view, versions);
    }
    // Sent without the lock, so that a client slow to read never stops the
    // reader. Only this thread checks, so they go out in order.
    for (json& params : notices) Notify("textDocument/publishDiagnostics", std::move(params));
    return view;
  }

  static json DiagnosticJson(const BoardView& view, const Finding& finding) {
    json diagnostic = {{"range", ToJson(FindingRange(view, finding))},
                       {"severity", finding.is_error ? 1 : 2},
                       {"source", "zent"},
                       {"message", finding.message}};
    if (!finding.kind.empty()) diagnostic["code"] = finding.kind;
    return diagnostic;
  }

  // An oversized document saved since, with no change after the save: the
  // file the check read is its text from now on.
  void TakeSavedOversizedLocked(BoardView& view, std::map<std::string, std::int64_t>* versions) {
    for (SourceText& source : view.sources) {
      const auto it = oversized.find(source.path);
      if (it == oversized.end() || !it->second.saved) continue;
      if (!source.exists || source.utf8->size() > options.max_message_bytes) {
        it->second.saved = false;  // saved still over the limit, or gone
        continue;
      }
      documents.Open(it->second.uri, source.path, it->second.version, *source.utf8);
      source.uri = it->second.uri;
      (*versions)[source.path] = it->second.version;
      oversized.erase(it);
    }
  }

  // The diagnostics of each source, with the version of the text checked
  // for an open one; an empty list where the last one had some.
  std::vector<json> Publish(Board& state, const BoardView& view,
                            const std::map<std::string, std::int64_t>& versions) {
    std::vector<json> notices;
    std::set<std::string> now;
    for (const SourceText& source : view.sources) {
      json diagnostics = json::array();
      for (const Finding& finding : view.findings) {
        if (&view.Source(finding.file) != &source || oversized.count(source.path) != 0) continue;
        diagnostics.push_back(DiagnosticJson(view, finding));
      }
      if (diagnostics.empty() && state.published.count(source.uri) == 0 && !source.exists) continue;
      if (!diagnostics.empty()) now.insert(source.uri);
      json params = {{"uri", source.uri}, {"diagnostics", std::move(diagnostics)}};
      if (const auto it = versions.find(source.path); it != versions.end()) {
        params["version"] = it->second;
      }
      notices.push_back(std::move(params));
    }
    // A URI that held findings and holds none now: the same file named
    // otherwise before (opened in another letter case, or closed), or a
    // source that is no longer the board's.
    std::set<std::string> sent;
    for (const json& params : notices) sent.insert(params["uri"].get<std::string>());
    for (const std::string& uri : state.published) {
      if (sent.count(uri) == 0) {
        notices.push_back({{"uri", uri}, {"diagnostics", json::array()}});
      }
    }
    state.published = std::move(now);
    return notices;
  }

  // The view of the board's latest text, checked first when it is older.
  std::shared_ptr<const BoardView> FreshView(const std::string& board) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      Board& state = boards[board];
      // Nothing has changed since the accepted check. Otherwise the check runs right here in the
      // request's job; if an edit overtakes it, the request is answered from the text as it was
      // when the check began.
      if (state.view && state.view_generation == state.generation) return state.view;
    }
    return RunCheck(board);
  }

  // Where the menu directory holds a menu file (worker only).
  std::optional<std::string> MenuFileOf(const BoardView& view, const std::string& file_name) {
    if (LeavesDirectory(file_name)) return std::nullopt;
    BoardDisk disk(view.board, {}, host);
    Console console(Console::Mode::kModelOnly);
    FileSession files(console, disk);
    std::optional<std::string> found;
    try {
      const std::string path = FindExistingEntry(
          files, MenuFilePath(MenuPathPrefix(files, view.menu_path), Utf8ToCp437(file_name).text));
      if (!path.empty()) found = disk.Resolve(path);
    } catch (const ProgramEnd&) {
    }
    return found;
  }

  // ---- Requests, answered by the worker.

  struct Place {
    std::string path;
    std::string board;
    std::optional<SourceFile> kind;
    Position position;
  };

  Place PlaceOf(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto path = PathOfUri(uri);
    if (!path) throw ParamsError{"not a file: URI: " + uri};
    Place place{*path, DirectoryOf(*path), SourceFileOf(BaseNameOf(*path)), {}};
    if (params.contains("position")) place.position = PositionFrom(params.at("position"));
    return place;
  }

  std::size_t OffsetIn(const BoardView& view, const Place& place) {
    const SourceText& source = view.Source(*place.kind);
    return OffsetOf(*source.utf8, source.line_starts, place.position);
  }

  json LocationsJson(const BoardView& view, const std::vector<Location>& locations) {
    json array = json::array();
    for (const Location& location : locations) {
      std::string uri = UriOfPath(location.path, view.uri_colon);
      for (const SourceText& source : view.sources) {
        if (source.path == location.path) uri = source.uri;
      }
      array.push_back({{"uri", uri}, {"range", ToJson(location.range)}});
    }
    return array;
  }

  // Edits by host path as a WorkspaceEdit's changes, by the URI the editor
  // named each file with.
  json ChangesJson(const BoardView& view,
                   const std::map<std::string, std::vector<TextEdit>>& by_path) {
    json changes = json::object();
    for (const auto& [path, edits] : by_path) {
      json list = json::array();
      for (const TextEdit& edit : edits) {
        list.push_back({{"range", ToJson(edit.range)}, {"newText", edit.new_text}});
      }
      std::string uri = UriOfPath(path, view.uri_colon);
      for (const SourceText& source : view.sources) {
        if (source.path == path) uri = source.uri;
      }
      changes[uri] = std::move(list);
    }
    return changes;
  }

  json SymbolJson(const Symbol& symbol) {
    // SymbolKind: 2 Module for a menu, 22 EnumMember for an item, 12 Function for a macro.
    const int kind = symbol.kind == Symbol::Kind::kMenu   ? 2
                     : symbol.kind == Symbol::Kind::kItem ? 22
                                                          : 12;
    json value = {{"name", symbol.name},
                  {"kind", kind},
                  {"range", ToJson(symbol.range)},
                  {"selectionRange", ToJson(symbol.selection)}};
    if (!symbol.detail.empty()) value["detail"] = symbol.detail;
    if (!symbol.children.empty()) {
      json children = json::array();
      // Children are converted by recursion, to whatever depth the outline has.
      for (const Symbol& child : symbol.children) children.push_back(SymbolJson(child));
      value["children"] = std::move(children);
    }
    return value;
  }

  json Answer(const std::string& method, const json& params, const std::atomic<bool>& cancelled) {
    auto go_on = [&] {
      if (cancelled) throw Cancelled{};
    };
    const Place place = PlaceOf(params);
    const bool is_list = method == "textDocument/documentSymbol" ||
                         method == "textDocument/references" ||
                         method == "textDocument/completion" || method == "textDocument/codeAction";
    bool open = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      open = documents.Find(place.path) != nullptr;
    }
    // A document never opened, or no source: nothing to say about it.
    if (!open || !place.kind) return is_list ? json::array() : json(nullptr);
    const std::shared_ptr<const BoardView> view = FreshView(place.board);
    if (!view) return is_list ? json::array() : json(nullptr);  // closed meanwhile
    go_on();
    const std::size_t offset = OffsetIn(*view, place);
    auto menu_file = [&](const std::string& name) { return MenuFileOf(*view, name); };
    if (method == "textDocument/definition") {
      const auto found = Definition(*view, *place.kind, offset, menu_file);
      return found.empty() ? json(nullptr) : LocationsJson(*view, found);
    }
    if (method == "textDocument/references") {
      const bool declaration =
          params.contains("context") && params["context"].value("includeDeclaration", false);
      return LocationsJson(*view, References(*view, *place.kind, offset, declaration));
    }
    if (method == "textDocument/hover") {
      const auto text = Hover(*view, *place.kind, offset);
      if (!text) return nullptr;
      return {{"contents", {{"kind", "markdown"}, {"value", *text}}}};
    }
    if (method == "textDocument/completion") {
      json items = json::array();
      for (const Completion& item : Completions(*view, *place.kind, offset)) {
        // CompletionItemKind: 14 Keyword, 3 Function, 9 Module.
        const int kind = item.kind == Completion::Kind::kKeyword ? 14
                         : item.kind == Completion::Kind::kMacro ? 3
                                                                 : 9;
        json value = {{"label", item.label}, {"kind", kind}};
        if (!item.detail.empty()) value["detail"] = item.detail;
        items.push_back(std::move(value));
      }
      return items;
    }
    if (method == "textDocument/documentSymbol") {
      json symbols = json::array();
      for (const Symbol& symbol : Outline(*view, *place.kind)) {
        go_on();
        symbols.push_back(SymbolJson(symbol));
      }
      return symbols;
    }
    if (method == "textDocument/rename") {
      const std::string new_name = params.at("newName").get<std::string>();
      RenameResult renamed = Rename(*view, *place.kind, offset, new_name, menu_file);
      if (!renamed.refusal.empty()) throw std::runtime_error(renamed.refusal);
      return {{"changes", ChangesJson(*view, renamed.changes)}};
    }
    if (method == "textDocument/prepareRename") {
      const auto found = PrepareRename(*view, *place.kind, offset);
      if (!found) return nullptr;
      return {{"range", ToJson(found->range)}, {"placeholder", found->placeholder}};
    }
    if (method == "textDocument/codeAction") {
      json actions = json::array();
      for (const CodeAction& action :
           CodeActions(*view, *place.kind, RangeFrom(params.at("range")))) {
        actions.push_back({{"title", action.title},
                           {"kind", "quickfix"},
                           {"diagnostics", json::array({DiagnosticJson(*view, action.finding)})},
                           {"edit", {{"changes", ChangesJson(*view, action.changes)}}}});
      }
      return actions;
    }
    throw ParamsError{"unknown"};
  }

  void AnswerOnWorker(json id, std::string method, json params) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
      std::lock_guard<std::mutex> lock(mutex);
      pending[id.dump()] = cancelled;
    }
    Post([this, id = std::move(id), method = std::move(method), params = std::move(params),
          cancelled] {
      try {
        if (*cancelled) throw Cancelled{};
        json result = Answer(method, params, *cancelled);
        if (*cancelled) throw Cancelled{};
        Respond(id, std::move(result));
      } catch (const Cancelled&) {
        Fail(id, kRequestCancelled, "cancelled");
      } catch (const ParamsError& error) {
        Fail(id, kInvalidParams, error.message);
      } catch (const json::exception& error) {
        Fail(id, kInvalidParams, std::string("invalid parameters: ") + error.what());
      } catch (const std::runtime_error& error) {
        Fail(id, kRequestFailed, error.what());
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (const auto it = pending.find(id.dump()); it != pending.end() && it->second == cancelled) {
        pending.erase(it);
      }
    });
  }

  // A request not yet answered is answered as cancelled, its work stopped
  // where it has begun; a cancel of any other id is nothing.
  void Cancel(const json& params) {
    const json& id = params.at("id");
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = pending.find(id.dump()); it != pending.end()) *it->second = true;
  }

  // ---- The reader.

  json Capabilities() {
    return {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", {"@", "=", "(", ","}}}},
        {"documentSymbolProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
    };
  }

  void DocumentNotification(const std::string& method, const json& params) {
    const json& document = params.at("textDocument");
    const std::string uri = document.at("uri").get<std::string>();
    const auto path = PathOfUri(uri);
    if (!path) return;
    const std::string board = DirectoryOf(*path);
    std::lock_guard<std::mutex> lock(mutex);
    if (method == "textDocument/didOpen") {
      documents.Open(uri, *path, document.value("version", std::int64_t{0}),
                     document.at("text").get<std::string>());
      oversized.erase(*path);
    } else if (method == "textDocument/didChange") {
      const std::int64_t version = document.value("version", std::int64_t{0});
      std::vector<TextChange> changes;
      for (const json& change : params.at("contentChanges")) {
        TextChange one;
        if (change.contains("range")) one.range = RangeFrom(change.at("range"));
        one.text = change.at("text").get<std::string>();
        changes.push_back(std::move(one));
      }
      if (const auto it = oversized.find(*path); it != oversized.end()) {
        // Only a change that gives the whole text makes it known again.
        auto whole = std::find_if(changes.rbegin(), changes.rend(),
                                  [](const TextChange& change) { return !change.range; });
        if (whole == changes.rend()) {
          it->second.version = version;
          it->second.saved = false;
          return;
        }
        documents.Open(uri, *path, version, std::move(whole->text));
        changes.erase(changes.begin(), whole.base());
        oversized.erase(it);
      }
      if (documents.Change(*path, version, changes) == nullptr) return;
    } else if (method == "textDocument/didClose") {
      documents.Close(*path);
      oversized.erase(*path);
    } else if (const auto it = oversized.find(*path); it != oversized.end()) {
      it->second.saved = true;
    }
    // didSave too: the other sources may have changed on the disk with it.
    ScheduleCheckLocked(board);
  }

  void WatchedFiles(const json& params) {
    std::lock_guard<std::mutex> lock(mutex);
    // The boards that hold a changed file, in their directory or below it
    // (a menu directory).
    std::set<std::string> changed;
    for (const json& change : params.at("changes")) {
      const auto path = PathOfUri(change.at("uri").get<std::string>());
      if (!path) continue;
      for (const auto& [board, state] : boards) {
        // The slash keeps a board in /bbs/a from matching a file in /bbs/ab. The root ends in one
        // already, and a second would match nothing.
        if (path->starts_with(board == "/" ? board : board + "/")) changed.insert(board);
      }
    }
    // Done after the loop, from a set: ten changed files of one board raise its generation once,
    // and a malformed entry throws before anything is scheduled.
    for (const std::string& board : changed) ScheduleCheckLocked(board);
  }

  // Refused parameters (a json exception) leave the server uninitialized.
  void Initialize(const json& id, const json& params) {
    if (params.is_object()) {
      const json watch = params.value("/capabilities/workspace/didChangeWatchedFiles"_json_pointer,
                                      json::object());
      can_watch = watch.is_object() && watch.value("dynamicRegistration", false);
    }
    initialized = true;
    Respond(id, {{"capabilities", Capabilities()},
                 {"serverInfo", {{"name", "zent"}, {"version", std::string(ProjectVersion())}}}});
  }

  // The sources, CONFIG.BBS and the menu files of every board: a change of
  // one on the disk is a reason to check again. Without the notices, each
  // check reads the disk as it is anyway.
  void RegisterWatchers() {
    Send({{"jsonrpc", "2.0"},
          {"id", "zent-watch"},
          {"method", "client/registerCapability"},
          {"params",
           {{"registrations",
             {{{"id", "zent-watch"},
               {"method", "workspace/didChangeWatchedFiles"},
               {"registerOptions",
                {{"watchers",
                  {{{"globPattern", "**/*.{ZNT,znt,Znt}"}},
                   {{"globPattern", "**/{CONFIG,config,Config}.{BBS,bbs,Bbs}"}},
                   {{"globPattern", "**/*.{MNU,mnu,Mnu}"}}}}}}}}}}}});
  }

  // A message's method, whether it is a request, its id and its params.
  struct Envelope {
    std::string method;
    bool is_request = false;
    json id;
    json params;
  };

  // The envelope of `body`; nothing when the message is malformed (it is
  // answered as such) or a response.
  std::optional<Envelope> Open(std::string_view body) {
    // The parser itself keeps its own stack; a value deeper than the limit
    // is left out as it is read.
    bool too_deep = false;
    const json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json&) {
      if ((event == json::parse_event_t::object_start ||
           event == json::parse_event_t::array_start) &&
          depth >= kMaxNesting) {
        too_deep = true;
        return false;
      }
      return true;
    };
    json message = json::parse(body, limit, /*allow_exceptions=*/false);
    if (message.is_discarded()) {
      Fail(nullptr, kParseError, "the message is not JSON");
      return std::nullopt;
    }
    if (too_deep) {
      const json* id = message.is_object() && message.contains("id") ? &message["id"] : nullptr;
      const bool usable = id != nullptr && (id->is_string() || id->is_number_integer());
      Fail(usable ? *id : json(nullptr), kInvalidRequest,
           "a message nested deeper than " + std::to_string(kMaxNesting) + " levels");
      return std::nullopt;
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
      // A response to a request of ours (none are made) or nonsense.
      if (message.is_object() && message.contains("id") && !message.contains("result") &&
          !message.contains("error")) {
        Fail(message["id"], kInvalidRequest, "a request needs a method");
      } else if (!message.is_object()) {
        Fail(nullptr, kInvalidRequest, "a message is a JSON object");
      }
      return std::nullopt;
    }
    Envelope envelope;
    envelope.method = message["method"].get<std::string>();
    envelope.is_request = message.contains("id");
    envelope.id = envelope.is_request ? message["id"] : json(nullptr);
    if (envelope.is_request && !envelope.id.is_string() && !envelope.id.is_number_integer()) {
      Fail(nullptr, kInvalidRequest, "a request id is a number or a string");
      return std::nullopt;
    }
    envelope.params = message.contains("params") ? message["params"] : json::object();
    static const std::set<std::string> kNotifications = {"initialized",
                                                         "textDocument/didOpen",
                                                         "textDocument/didChange",
                                                         "textDocument/didClose",
                                                         "textDocument/didSave",
                                                         "workspace/didChangeWatchedFiles",
                                                         "$/cancelRequest",
                                                         "exit"};
    if (envelope.is_request && kNotifications.count(envelope.method) != 0) {
      Fail(envelope.id, kInvalidRequest, envelope.method + " is a notification: it takes no id");
      return std::nullopt;
    }
    return envelope;
  }

  // Answers or takes up the message of `envelope` (other than exit).
  void Dispatch(const Envelope& envelope) {
    const std::string& method = envelope.method;
    const bool is_request = envelope.is_request;
    const json& id = envelope.id;
    const json& params = envelope.params;
    if (!initialized) {
      if (method == "initialize" && is_request) {
        Initialize(id, params);
      } else if (is_request) {
        Fail(id, kServerNotInitialized, "initialize comes first");
      }
      return;
    }
    if (shut_down) {
      if (is_request) Fail(id, kInvalidRequest, "the server is shut down");
      return;
    }
    if (method == "initialize") {
      if (is_request) Fail(id, kInvalidRequest, "initialize was already done");
    } else if (method == "shutdown") {
      shut_down = true;
      // Answered after everything asked before it.
      if (is_request) Post([this, id] { Respond(id, nullptr); });
    } else if (method == "textDocument/didOpen" || method == "textDocument/didChange" ||
               method == "textDocument/didClose" || method == "textDocument/didSave") {
      DocumentNotification(method, params);
    } else if (method == "initialized") {
      if (can_watch) RegisterWatchers();
    } else if (method == "workspace/didChangeWatchedFiles") {
      WatchedFiles(params);
    } else if (method == "textDocument/definition" || method == "textDocument/references" ||
               method == "textDocument/hover" || method == "textDocument/completion" ||
               method == "textDocument/documentSymbol" || method == "textDocument/rename" ||
               method == "textDocument/prepareRename" || method == "textDocument/codeAction") {
      if (is_request) AnswerOnWorker(id, method, params);
    } else if (method == "$/cancelRequest") {
      Cancel(params);
    } else if (is_request) {
      Fail(id, kMethodNotFound, "unknown method " + method);
    }
  }

  bool Handle(std::string_view body) {
    const std::optional<Envelope> envelope = Open(body);
    if (!envelope) return true;
    if (envelope->method == "exit") {
      exited = true;
      return false;
    }
    try {
      Dispatch(*envelope);
    } catch (const json::exception& error) {
      if (envelope->is_request) {
        Fail(envelope->id, kInvalidParams, std::string("invalid parameters: ") + error.what());
      }
    }
    return true;
  }

  void TooLarge(const MessageSummary& message) {
    const std::string limit = SizeText(options.max_message_bytes);
    const std::string what =
        "a message of " + std::to_string(message.length) + " bytes, over the limit of " + limit;
    const json id = message.id.empty() ? json(nullptr) : json::parse(message.id, nullptr, false);
    if (id.is_string() || id.is_number_integer()) {
      Fail(id, initialized ? kInvalidRequest : kServerNotInitialized, what);
      return;
    }
    const auto path = PathOfUri(message.uri);
    if ((message.method != "textDocument/didOpen" && message.method != "textDocument/didChange") ||
        !path) {
      Fail(nullptr, kInvalidRequest, what);
      return;
    }
    // A notification, taken only as any other would be.
    if (!initialized || shut_down) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      Oversized& entry = oversized[*path];
      if (const Document* document = documents.Find(*path)) entry.version = document->version;
      if (const json version = json::parse(message.version, nullptr, false);
          version.is_number_integer()) {
        entry.version = version.get<std::int64_t>();
      }
      entry.uri = message.uri;
      entry.saved = false;
      documents.Close(*path);
      ScheduleCheckLocked(DirectoryOf(*path));
    }
    Notify("window/showMessage",
           {{"type", 1},
            {"message", BaseNameOf(*path) + " (" + *path + ") is larger than the " + limit +
                            " the language server takes: its diagnostics are cleared, and the " +
                            "file on the disk is checked for it until it is saved within the " +
                            "limit, opened again or its whole text sent"}});
  }

  // With `drop_jobs`, what the worker was given and has not begun is left
  // undone.
  void Stop(bool drop_jobs = false) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      if (drop_jobs) jobs.clear();
    }
    wake.notify_one();
    if (worker.joinable()) worker.join();
  }
};

Server::Server(std::function<void(const std::string&)> send, ServerOptions options, Disk& host)
    : state_(std::make_unique<State>(std::move(send), options, host)) {}

// Needed also when Finish was not called, because the worker uses the state that is about to be
// destroyed.
Server::~Server() { state_->Stop(); }

bool Server::Handle(std::string_view body) { return state_->Handle(body); }

void Server::TooLarge(const MessageSummary& message) { state_->TooLarge(message); }

// With a null id, since no message was read that could have had one.
void Server::BadFrame() {
  state_->Fail(nullptr, kInvalidRequest, "a message without a usable Content-Length header");
}

int Server::Finish() {
  state_->Stop();
  // The protocol's rule: 0 only for an exit that followed a shutdown.
  return state_->shut_down && state_->exited ? 0 : 1;
}

std::size_t Server::BoardsHeld() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->boards.size();
}

void Server::Abandon() { state_->Stop(/*drop_jobs=*/true); }

int RunLanguageServer(ServerOptions options) {
  ReturnLargeBlocksWhenFreed();
  // Before the worker starts, so that only the reader takes the signals.
  InstallEndRequestHandler();
  // The first failed write to the client: the server then ends as every
  // mode does on a closed standard output.
  std::atomic<int> write_error = 0;
  Server server(
      [&](const std::string& body) {
        if (write_error != 0) return;
        if (const int error = WriteStandardOutput(FramedMessage(body)); error != 0) {
          write_error = error;
        }
      },
      options, HostDisk());
  MessageReader reader(
      [](char* buffer, std::size_t size) {
        std::size_t got = 0;
        return ReadStandardInput(buffer, size, &got) == 0 ? got : 0;
      },
      options.max_message_bytes);
  std::string body;
  for (;;) {
    const MessageReader::Status status = reader.Next(&body);
    if (status == MessageReader::Status::kEnd) break;
    if (status == MessageReader::Status::kBadFrame) {
      server.BadFrame();
      continue;
    }
    if (status == MessageReader::Status::kTooLarge) {
      server.TooLarge(reader.TooLarge());
      continue;
    }
    if (!server.Handle(body) || write_error != 0) break;
  }
  if (EndRequestSignal() != 0) {
    // Ended as a run is by a break: the check under way completes, nothing
    // more is answered, and the process ends by SIGTERM or SIGHUP, or with
    // the exit code of a break for SIGINT.
    server.Abandon();
    EndAsRequested();
    return kExitBreak;
  }
  const int exit_code = server.Finish();
  if (write_error != 0) {
    ReportOutputWriteError("zent", write_error);
    return kWriteFault;
  }
  return exit_code;
}

}  // namespace zent::lsp
