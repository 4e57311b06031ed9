// The depth-first walk over a tree of menus from one start menu, the order in
// which unzent writes the menus back, draws them (--graph) and in which a
// check finds the menus reached from TOP. It is not recursive and holds a
// bounded number of links, so a path thousands of menus deep costs a few
// bytes per level.
#ifndef ZENT_COMMON_MENU_WALK_H_
#define ZENT_COMMON_MENU_WALK_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zent {

// Takes the links of one menu, in order, each the name of the menu it leads
// to. It holds only during the call of links_of that it is given to; the
// names are looked up once that call has returned, all of a menu's together.
class MenuLinkSink {
 public:
  explicit MenuLinkSink(std::vector<std::string>& names) : names_(&names) {}
  void operator()(std::string_view target) const { names_->emplace_back(target); }

 private:
  std::vector<std::string>* names_;
};

struct MenuWalkCalls {
  // The first time the walk reaches `name`: true when it is a menu whose
  // links are to be followed (it is then entered), false when it is refused.
  std::function<bool(std::string_view name)> enter;
  // The links of the entered menu `name`, in order, each given to `link`.
  // Asked once when the menu is entered and again only when the walk had to
  // forget them; a menu that gives fewer links the second time ends there.
  std::function<void(std::string_view name, const MenuLinkSink& link)> links_of;
  // Each later reference to a name that `enter` refused; may be empty.
  std::function<void(std::string_view name)> refused_again;
};

// Links kept for all levels together before the shallowest forget theirs:
// 8 bytes each.
inline constexpr std::size_t kDefaultKeptLinks = std::size_t{1} << 17;

// Walks from `start`. A menu is entered when the walk first reaches it,
// before any of its links is followed (pre-order); then its links are
// followed in the order given, each to the end before the next. Each name is
// offered to `enter` once. A name reached again after it was entered is
// passed over in silence; one that `enter` refused goes to `refused_again` at
// each later reference, so a caller that reports a missing menu can report it
// wherever it is named. Names are compared byte for byte: a caller that
// ignores letter case gives them in one case.
//
// Besides the names it has met (once each), the walk needs per level only the
// menu and the place of its next link. It keeps the links of the levels as
// well, those that do not lead to a menu entered already, up to `kept_links`
// of them; past that it lets go of the links to menus entered since, and if
// that is not enough the shallowest levels forget theirs, ask `links_of`
// again when the walk comes back to them and go on from where they stood.
//
//   WalkMenus("TOP", {.enter = [&](std::string_view name) { return IsMenu(name); },
//                     .links_of = [&](std::string_view name, const MenuLinkSink& link) {
//                       for (const std::string& target : TargetsOf(name)) link(target);
//                     }});
void WalkMenus(std::string_view start, const MenuWalkCalls& calls,
               std::size_t kept_links = kDefaultKeptLinks);

}  // namespace zent

#endif  // ZENT_COMMON_MENU_WALK_H_
