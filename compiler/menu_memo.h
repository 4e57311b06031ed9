// What the menu build made of a menu's lines, kept from one check for the
// next of the same board (the language server checks after every change):
// a menu whose lines are the same, at the same places below its MENU: line,
// is built from the kept records instead of line by line.
//
// Contract:
//  - A menu's lines (from the one after MENU: to the one before the line
//    that ends it) take the build from the state StartMenu leaves, which the
//    defaults decide, to the state just before that last line: the records
//    so far, their number, and the lines that started each and set its
//    Data. Only that is kept, and only for lines that reported nothing and
//    left the menu built (a menu with an error is built line by line, and
//    reports it, in every check).
//  - Lines are numbered from the MENU: line, so a menu that only moved is
//    the same.
//  - The memo holds the menus the latest check met; a change of the
//    defaults lets every one go. One check at a time uses a memo.
#ifndef ZENT_COMPILER_MENU_MEMO_H_
#define ZENT_COMPILER_MENU_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/menu_record.h"
#include "common/text_hash.h"
#include "compiler/defaults.h"

namespace zent {

struct CompileRun;

class MenuMemo {
 public:
  // At the start of a check's menu build, with the check's defaults read.
  void StartRun(const DefaultValues& defaults);

  // The lines of one menu as the build meets them: from BeginMenu, each
  // line after the MENU: line with its number from 1 there. They are
  // compared on the way with the lines the menu of that name had the time
  // before (mostly the same), so that a menu met again costs no copy.
  void BeginMenu(const std::string& file_name);
  void AddLine(std::string_view line, std::int32_t number);
  // At the line that ends the menu: puts in place the state that the same
  // lines led to before and returns true; false when they are not known.
  bool Recall(CompileRun& run);
  // The lines given since BeginMenu, each as take(line, number).
  template <typename Take>
  void ForEachLine(Take take) {
    Spell();
    for (std::size_t at = 0; at < key_.size();) {
      std::int32_t number;
      std::memcpy(&number, key_.data() + at, 4);
      const auto length = static_cast<unsigned char>(key_[at + 4]);
      take(std::string_view(key_).substr(at + 5, length), number);
      at += 5 + length;
    }
  }
  // Keeps the state that the lines since BeginMenu led to.
  void Keep(const CompileRun& run);

  // How many menus the latest check took from the memo.
  std::size_t taken() const { return taken_; }

 private:
  struct Built {
    std::vector<MenuRecord> records;
    // From 1 at the MENU: line; 0 for a Data line not written.
    std::vector<std::int32_t> record_lines;
    std::vector<std::int32_t> data_lines;
    std::uint32_t run = 0;  // the latest check that met it
  };
  // The key of a menu's lines: each line's number (4 bytes), length (1 byte)
  // and text, in turn.
  using Table = std::unordered_map<std::string, Built, TextHasher>;
  struct Named {
    Table::value_type* menu = nullptr;
    std::uint32_t run = 0;  // when the name last met it
  };

  // Makes key_ hold the lines since BeginMenu.
  void Spell();
  void Restore(Table::value_type& menu, CompileRun& run);

  DefaultValues defaults_;
  Table menus_;
  std::unordered_map<std::string, Named> by_name_;
  std::uint32_t run_ = 0;
  std::size_t taken_ = 0;
  // The menu being read: its name, the kept menu its lines equal so far
  // (the first `matched` bytes of its key), or once they differ, key_.
  std::string name_;
  Table::value_type* like_ = nullptr;
  std::size_t matched_ = 0;
  std::string key_;
};

}  // namespace zent

#endif  // ZENT_COMPILER_MENU_MEMO_H_
