/*
 * Turns the walked menus into one HTML text. HtmlPage works out who reaches each menu, the kind of
 * each link and an index by name, then appends the style, the tree and one section per menu to a
 * single string that the helpers share by reference. Menus are known by their position in `menus`:
 * the access and link tables are indexed the same way, and position 0 is the root of the tree.
 * Links find their sections because both sides make the id with MenuElementId, and texts from the
 * records are escaped by PageText.
 */
#include "decompiler/html_page.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "common/menu_record.h"
#include "decompiler/access.h"

namespace zent {
namespace {

// The 16 colours of the DOS text screen (CGA), by number.
constexpr std::array<std::string_view, 16> kDosPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// In the order of kDosPalette, so that one number picks both the colour and its name.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

// The style: the page's own colours for light and dark, the DOS colours as
// classes "cF-B" (foreground F on background B) and "hN" (a swatch).
std::string Style() {
  std::string css =
      ":root{color-scheme:light dark;--bg:#fdfdfb;--fg:#1b1b1b;--line:#c8c8c8;--muted:#5d5d5d;"
      "--link:#0645ad;--missing:#c00000;--low:#ffe08a}\n"
      "@media (prefers-color-scheme:dark){:root{--bg:#15171c;--fg:#e2e2e2;--line:#3d4048;"
      "--muted:#a0a0a0;--link:#8ab4f8;--missing:#ff6b6b;--low:#7a5b00}}\n"
      "body{background:var(--bg);color:var(--fg);font:15px/1.45 system-ui,sans-serif;"
      "margin:1em 2em;max-width:70em}\n"
      "a{color:var(--link)}a.missing,.missing{color:var(--missing)}\n"
      "h1{font-size:1.5em}h2{font-size:1.2em;margin:0 0 .3em}\n"
      ".tree ul{margin:0;padding-left:1.4em}.tree li{list-style:square}\n"
      ".note{color:var(--muted)}\n"
      "section{border-top:1px solid var(--line);padding-top:.8em;margin-top:1.2em}\n"
      ".scr,td:nth-child(2){font-family:'DejaVu Sans Mono',Consolas,'Courier New',monospace;"
      "white-space:pre}\n"
      ".scr{display:inline-block;padding:.2em .6em}\n"
      ".sw{display:inline-block;width:1.1em;height:1.1em;border:1px solid var(--fg);"
      "vertical-align:text-bottom;margin:0 .3em}\n"
      "table{border-collapse:collapse;margin:.5em 0}\n"
      "th,td{border:1px solid var(--line);padding:1px .5em;text-align:left;vertical-align:top}\n"
      "td.low{background:var(--low);font-weight:bold}\n"
      "@media print{:root{--bg:#fff;--fg:#000;--link:#000;--line:#999}"
      "body{margin:0;max-width:none;font-size:10pt}"
      "*{print-color-adjust:exact;-webkit-print-color-adjust:exact}"
      "a{text-decoration:none}section{break-inside:avoid-page}nav{break-after:page}}\n";
  // One class for each pair, 256 in all, so whatever ColourClass returns has a rule. For example,
  // 14 on 1 gives ".c14-1{color:#ffff55;background:#0000aa}".
  for (std::size_t f = 0; f < 16; ++f) {
    for (std::size_t b = 0; b < 16; ++b) {
      css += ".c" + std::to_string(f) + "-" + std::to_string(b) +
             "{color:" + std::string(kDosPalette[f]) +
             ";background:" + std::string(kDosPalette[b]) + "}";
    }
    css += "\n";
  }
  for (std::size_t n = 0; n < 16; ++n) {
    css += ".h" + std::to_string(n) + "{background:" + std::string(kDosPalette[n]) + "}";
  }
  return css + "\n";
}

// Writes texts of code page 437 into the page, escaped.
struct PageText {
  // Changes control bytes only; the four escaped characters and all other bytes come out the same
  // either way.
  bool utf8 = false;

  void Add(std::string& out, std::string_view bytes) const {
    for (const char ch : bytes) {
      // Plain char may be signed: 0x82 would then be negative and pass the test for control bytes
      // below.
      const auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          if (utf8 && (c < 0x20 || c == 0x7F)) {
            // The control pictures: U+2400 + c, U+2421 for DEL.
            const unsigned code = c == 0x7F ? 0x2421 : 0x2400 + c;
            // The codes lie in 0x2400 to 0x2421, so three UTF-8 bytes always fit. Byte 0x07 gives
            // 0x2407, written as E2 90 87.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += Cp437ToUtf8(c);
          }
      }
    }
  }
  std::string operator()(std::string_view bytes) const {
    std::string out;
    Add(out, bytes);
    return out;
  }
};

// Only the low four bits count, which keeps the class within the 256 that Style writes: a
// foreground of 28 becomes 12.
std::string ColourClass(std::uint8_t fg, std::uint8_t bg) {
  return "c" + std::to_string(fg & 15) + "-" + std::to_string(bg & 15);
}

// The colour and its name come from the low four bits, but the number is printed whole: 20 shows
// the swatch h4 and "=20 (red)".
std::string Swatch(std::string_view what, unsigned value) {
  return "<span class=\"sw h" + std::to_string(value & 15) + "\"></span>" + std::string(what) +
         "=" + std::to_string(value) + " (" + std::string(kColourNames[value & 15]) + ")";
}

// Empty for kRead, which AddMenu never asks about: it calls this only for a menu that was not
// read.
std::string_view StateText(GraphMenuState state) {
  switch (state) {
    case GraphMenuState::kMissing:
      return "no menu file";
    case GraphMenuState::kBadName:
      return "a bad name: not opened";
    case GraphMenuState::kEmpty:
      return "a menu file without records";
    case GraphMenuState::kRead:
      break;
  }
  return {};
}

// The nested list of the walk's tree from TOP, without recursion.
void AddTree(std::string& out, const std::vector<GraphMenu>& menus,
             const std::vector<std::vector<LinkKind>>& kinds,
             const std::unordered_map<std::string, std::size_t>& index, const PageText& text) {
  // Leaves its <li> open, since a list of children may have to go inside it; the loop below closes
  // it when the menu's level is popped.
  auto add_entry = [&](std::size_t m) {
    const GraphMenu& menu = menus[m];
    out += "<li><a href=\"#" + MenuElementId(menu.name) + "\"";
    if (menu.state != GraphMenuState::kRead) out += " class=\"missing\"";
    out += ">" + text(menu.name) + "</a>";
    if (!menu.header.empty()) out += " <span class=\"note\">" + text(menu.header) + "</span>";
  };
  // One menu on the path from TOP to the current entry, with the position of the item to look at
  // next, so that the loop can resume there after a child is done.
  struct Level {
    std::size_t menu;
    std::size_t next;
    bool opened;  // its <ul> of children is open
  };
  out += "<ul class=\"tree\">\n";
  add_entry(0);
  std::vector<Level> stack = {{0, 0, false}};
  while (!stack.empty()) {
    Level& level = stack.back();
    const std::vector<GraphItem>& items = menus[level.menu].items;
    // Only tree links are followed. Others, such as a link back to TOP, are passed over; following
    // them would make the list go round without end.
    while (level.next < items.size() && kinds[level.menu][level.next] != LinkKind::kTree) {
      ++level.next;
    }
    if (level.next == items.size()) {
      // The <ul> is opened only when a first child turns up, so a menu without children closes
      // just its <li>.
      out += level.opened ? "</ul></li>\n" : "</li>\n";
      stack.pop_back();
      continue;
    }
    // Everything needed from `level` is read and advanced before the push_back below, which may
    // move the stack's storage and leave the reference dangling. at() throws if a tree link names
    // a menu that is not in the index.
    const std::size_t child = index.at(items[level.next++].target);
    if (!level.opened) {
      out += "<ul>\n";
      level.opened = true;
    }
    add_entry(child);
    stack.push_back({child, 0, false});
  }
  out += "</ul>\n";
}

// The way as links to the menus on it.
std::string WayText(const std::vector<GraphMenu>& menus, const MenuAccess& access,
                    const PageText& text) {
  std::string out;
  auto menu_link = [&](std::string_view name) {
    out += "<a href=\"#" + MenuElementId(name) + "\">" + text(name) + "</a>";
  };
  for (const AccessStep& step : access.way) {
    const GraphItem& item = menus[step.menu].items[step.item];
    // Only the first step writes the menu it starts from; each later one starts where the step
    // before ended. A single step with key S from TOP to SUB reads "TOP S> SUB".
    if (out.empty()) menu_link(menus[step.menu].name);
    out += " " + text(std::string_view(&item.key, 1)) + "&gt; ";
    menu_link(item.target);
  }
  return out;
}

// Appends one complete section. The two early returns, for a menu that was not read and for one
// with only a header, each close the section themselves.
void AddMenu(std::string& out, const std::vector<GraphMenu>& menus,
             const std::unordered_map<std::string, std::size_t>& index, std::size_t m,
             const MenuAccess& access, const PageText& text) {
  const GraphMenu& menu = menus[m];
  out += "<section id=\"" + MenuElementId(menu.name) + "\">\n<h2>" + text(menu.name) + "</h2>\n";
  if (access.top) {
    out += "<p>Every caller starts here.</p>\n";
  } else {
    const std::string flags = AccessFlagsText(access);
    out += "<p>Reached from level <b>" + AccessLevelText(access) + "</b>" +
           (flags.empty() ? std::string() : " with the flags " + flags) + ": " +
           WayText(menus, access, text) + "</p>\n";
  }
  // Must come before the header is read below, since a menu in another state need not have a first
  // record.
  if (menu.state != GraphMenuState::kRead) {
    out += "<p class=\"missing\">" + std::string(StateText(menu.state)) + "</p>\n</section>\n";
    return;
  }
  // The first record is the header. Its Type and Sec fields hold the two highlight colours, not a
  // type and a level. Sec is signed and is shown as unsigned, so -1 would read 65535.
  const MenuRecordBytes header(menu.records.data());
  out += "<p><span class=\"scr " + ColourClass(header.Fg(), header.Bg()) + "\">" +
         text(header.Text()) + "</span></p>\n<p>Highlight: " + Swatch("HIF", header.Type()) + " " +
         Swatch("HIB", static_cast<std::uint16_t>(header.Sec())) + "</p>\n";
  const std::size_t count = menu.records.size() / kMenuRecordSize;
  if (count == 1) {
    out += "<p class=\"note\">No items.</p>\n</section>\n";
    return;
  }
  out +=
      "<table>\n<thead><tr><th>Key<th>Text<th>Type<th>Sec<th>Flags<th>Data</thead>\n"
      "<tbody>\n";
  // menu.items holds the links only, each with the number of its record. The loop walks both lists
  // in step, which relies on the links being in rising record order; a record that doesn't match
  // the next link is shown as plain text.
  std::size_t link = 0;  // the next of menu.items
  for (std::size_t r = 1; r < count; ++r) {
    const MenuRecordBytes item(menu.records.data() + r * kMenuRecordSize);
    // A local copy, so that the one-character view below has something to point at.
    const char key = item.Key();
    out += "<tr><td>" + text(std::string_view(&key, 1)) + "<td class=\"" +
           ColourClass(item.Fg(), item.Bg()) + "\">" + text(item.Text()) + "<td>" +
           std::to_string(item.Type());
    // With a menu reached from level 10, an item of Sec 5 is marked and one of Sec 10 is not.
    // Items of TOP are never marked, as it has no level to be reached from.
    if (!access.top && item.Sec() < access.level) {
      out += "<td class=\"low\" title=\"below level " + AccessLevelText(access) +
             ", from which the menu is reached: every caller here sees it\">";
    } else {
      out += "<td>";
    }
    out += std::to_string(item.Sec()) + "<td>" +
           FlagSetsText({item.Flags(0), item.Flags(1), item.Flags(2), item.Flags(3)}) + "<td>";
    if (link < menu.items.size() && menu.items[link].record == static_cast<int>(r)) {
      const GraphItem& target = menu.items[link++];
      out += "<a href=\"#" + MenuElementId(target.target) + "\"";
      const auto found = index.find(target.target);
      // Red for any target that was not read, so a menu file without records counts as well as an
      // absent one.
      if (found == index.end() || menus[found->second].state != GraphMenuState::kRead) {
        out += " class=\"missing\"";
      }
      // The link goes to the resolved target, while the text shown is the data as stored in the
      // record.
      out += ">" + text(item.Data()) + "</a>";
    } else {
      out += text(item.Data());
    }
    out += "\n";
  }
  out += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// The '~' is escaped too, so two different names can't share an id: "A B" gives "menu-A~20B" and
// "A~20B" gives "menu-A~7E20B". The result has no quotes or markup characters, which is why
// callers put it into attributes without PageText.
std::string MenuElementId(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id = "menu-";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // Spelled out as ASCII ranges, so that the locale has no say in which bytes are kept.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      id += ch;
    } else {
      id += '~';
      id += kHex[c >> 4];
      id += kHex[c & 15];
    }
  }
  return id;
}

std::string HtmlPage(const std::vector<GraphMenu>& menus, bool utf8) {
  const PageText text{utf8};
  // These tables describe `menus` by position, so the vector must stay unchanged until the page is
  // finished.
  const std::vector<MenuAccess> access = MenuAccessOf(menus);
  const std::vector<std::vector<LinkKind>> kinds = LinkKinds(menus);
  const auto index = MenuIndex(menus);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>The menus from TOP</title>\n<style>\n" +
      Style() +
      "</style>\n</head>\n<body>\n<h1>The menus from TOP</h1>\n"
      "<p class=\"note\">" +
      std::to_string(menus.size()) +
      " menus reached. Each item's text is in its own colours; a Sec "
      "<span class=\"sw\" style=\"background:var(--low)\"></span>marked is below the level "
      "from which its menu is reached, so every caller who gets there sees the item; "
      "<span class=\"missing\">red</span> is a menu without a file.</p>\n"
      "<nav>\n<h2>Tree</h2>\n";
  AddTree(out, menus, kinds, index, text);
  out += "</nav>\n";
  for (std::size_t m = 0; m < menus.size(); ++m) AddMenu(out, menus, index, m, access[m], text);
  out += "</body>\n</html>\n";
  return out;
}

void RunHtmlPage(DecompileRun& run) {
  // Copied out first, so that the function given to RunBoardView holds a value of its own and no
  // reference to the run.
  const bool utf8 = run.utf8;
  RunBoardView(run, true,
               [utf8](const std::vector<GraphMenu>& menus) { return HtmlPage(menus, utf8); });
}

}  // namespace zent
