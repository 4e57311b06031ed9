/*
 * Holds two tests: one of the way between file: URIs and paths, the other of the edits a
 * DocumentStore applies. The URI test runs tables of cases and prints the URI of a case that
 * fails. The store test is one long sequence, in which every Change builds on the text the call
 * before it left, so its steps cannot be reordered.
 */
#include "lsp/documents.h"

#include <gtest/gtest.h>

namespace zent::lsp {
namespace {

TEST(DocumentsTest, UrisAndPaths) {
  // A case without a path is a URI that must be refused: another host, another scheme, an escape
  // cut short or a zero byte.
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///srv/bbs/MENUS.ZNT", "/srv/bbs/MENUS.ZNT"},
      {"file:///srv/my%20bbs/menus.znt", "/srv/my bbs/menus.znt"},
      {"FILE://localhost/a%2fb", "/a/b"},
      {"file:///a%C3%A9", "/a\xC3\xA9"},
      {"file://otherhost/x", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///nul%00byte", std::nullopt},
      // One board, however it is spelt.
      {"file:///srv/./bbs//x/../MENUS.ZNT", "/srv/bbs/MENUS.ZNT"},
      {"file:///srv/bbs/%2E/MENUS.ZNT", "/srv/bbs/MENUS.ZNT"},
      {"file:///../srv/bbs/MENUS.ZNT", "/srv/bbs/MENUS.ZNT"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathOfUri(c.uri), c.path) << c.uri;
  // The second path holds "%25" literally, which must not come back as "%", and "#" and "?", which
  // would end the path of a URI if they were left unescaped.
  for (const std::string path : {"/srv/my bbs/MENUS.ZNT", "/a/%25/\xC3\xA9#?"}) {
    EXPECT_EQ(PathOfUri(UriOfPath(path)), path);
  }
  // A ':' as the client spells it.
  const struct {
    // The third case has both spellings, and the first ':' decides.
    const char* uri;
    std::optional<UriColon> colon;
  } colons[] = {
      {"file:///Z:/b/MENUS.ZNT", UriColon::kPlain},
      {"file:///c%3A/b/MENUS.ZNT", UriColon::kEscaped},
      {"file:///c%3a/b/x:y", UriColon::kEscaped},
      {"file:///srv/bbs/MENUS.ZNT", std::nullopt},
  };
  for (const auto& c : colons) EXPECT_EQ(UriColonOf(c.uri), c.colon) << c.uri;
  EXPECT_EQ(UriOfPath("/Z:/a b", UriColon::kPlain), "file:///Z:/a%20b");
  EXPECT_EQ(UriOfPath("/Z:/a b"), "file:///Z%3A/a%20b");
  EXPECT_EQ(SourceFileOf("menus.znt"), SourceFile::kMenus);
  EXPECT_EQ(SourceFileOf("Macros.Znt"), SourceFile::kMacros);
  EXPECT_EQ(SourceFileOf("DEFAULTS.ZNT"), SourceFile::kDefaults);
  EXPECT_EQ(SourceFileOf("MENUS.ZNT.orig"), std::nullopt);
}

TEST(DocumentsTest, ChangesApplyInOrderAtUtf16Positions) {
  DocumentStore store;
  store.Open("file:///b/MENUS.ZNT", "/b/MENUS.ZNT", 1,
             "MENU:TOP\r\nTEXT=\xC3\xA9t\xC3\xA9\r\nENDMENU\r\n");
  // Positions count in the text as the change before left it: column 9 of the second change exists
  // only because the first put in the "!". Column 8 is byte 10 of the line, as each é is one
  // UTF-16 unit but two bytes.
  const Document* document =
      store.Change("/b/MENUS.ZNT", 2,
                   {
                       // "été" -> "été!" (UTF-16 column 3 is after the second é)
                       {Range{{1, 8}, {1, 8}}, "!"},
                       // a line inserted before ENDMENU, across the line end
                       {Range{{1, 9}, {2, 0}}, "\r\nTYPE=1\r\n"},
                       // TOP -> MAIN
                       {Range{{0, 5}, {0, 8}}, "MAIN"},
                   });
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(*document->text, "MENU:MAIN\r\nTEXT=\xC3\xA9t\xC3\xA9!\r\nTYPE=1\r\nENDMENU\r\n");
  EXPECT_EQ(document->version, 2);
  document = store.Change("/b/MENUS.ZNT", 3, {{std::nullopt, "whole"}});
  EXPECT_EQ(*document->text, "whole");
  // A change never opens a document.
  EXPECT_EQ(store.Change("/b/NEVER.ZNT", 1, {{std::nullopt, "x"}}), nullptr);
  // A range past the end is the end; one given backwards is taken forwards.
  document =
      store.Change("/b/MENUS.ZNT", 4, {{Range{{0, 99}, {7, 0}}, "!"}, {Range{{0, 3}, {0, 1}}, ""}});
  EXPECT_EQ(*document->text, "wle!");  // "whole!" without "ho"
  store.Close("/b/MENUS.ZNT");
  EXPECT_EQ(store.Find("/b/MENUS.ZNT"), nullptr);
}

}  // namespace
}  // namespace zent::lsp
