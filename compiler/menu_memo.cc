/*
 * Keeps menus already built, keyed by their numbered lines, so that a later run meeting the same
 * lines copies the records back without applying them. Each menu goes through BeginMenu, AddLine
 * for its lines, then Recall; where that gives false, the menu is built and handed to Keep under
 * the same key. While the lines match the menu last met under that name, matched_ counts the
 * agreeing bytes and key_ stays empty.
 */
#include "compiler/menu_memo.h"

#include <cstring>

#include "compiler/compile_run.h"

namespace zent {

void MenuMemo::StartRun(const DefaultValues& defaults) {
  ++run_;
  taken_ = 0;
  like_ = nullptr;
  if (!(defaults == defaults_)) {
    menus_.clear();
    by_name_.clear();
    defaults_ = defaults;
    return;
  }
  // Only the menus of the check before stay, and the names that met them
  // then (a name met in the check before met a menu that stays).
  std::erase_if(menus_, [&](const auto& entry) { return entry.second.run + 1 < run_; });
  // An entry last used in run 3 stays in run 4 and goes in run 5, as 3 + 1 < 5.
  std::erase_if(by_name_, [&](const auto& entry) { return entry.second.run + 1 < run_; });
}

void MenuMemo::BeginMenu(const std::string& file_name) {
  name_ = file_name;
  const auto named = by_name_.find(file_name);
  like_ = named == by_name_.end() ? nullptr : named->second.menu;
  matched_ = 0;
  key_.clear();
}

void MenuMemo::AddLine(std::string_view line, std::int32_t number) {
  if (like_ != nullptr) {
    const std::string& kept = like_->first;
    // An entry is 4 bytes of number, 1 of length, then the text, so "KEY=k" takes 10; the size
    // test keeps the reads inside the kept key.
    if (kept.size() - matched_ >= 5 + line.size()) {
      const char* at = kept.data() + matched_;
      std::int32_t kept_number;
      std::memcpy(&kept_number, at, 4);
      if (kept_number == number && static_cast<unsigned char>(at[4]) == line.size() &&
          std::string_view(at + 5, line.size()) == line) {
        matched_ += 5 + line.size();
        return;
      }
    }
    Spell();
  }
  char head[5];
  std::memcpy(head, &number, 4);
  head[4] = static_cast<char>(line.size());
  key_.append(head, 5);
  key_.append(line);
}

void MenuMemo::Spell() {
  if (like_ == nullptr) return;
  key_.assign(like_->first, 0, matched_);
  like_ = nullptr;
}

bool MenuMemo::Recall(CompileRun& run) {
  // A menu that stops short of the kept one has matched_ below its size and is looked up by its
  // own key.
  if (like_ != nullptr && matched_ == like_->first.size()) {
    Restore(*like_, run);
    return true;
  }
  Spell();
  const auto found = menus_.find(key_);
  if (found == menus_.end()) return false;
  Restore(*found, run);
  return true;
}

void MenuMemo::Restore(Table::value_type& menu, CompileRun& run) {
  Built& built = menu.second;
  built.run = run_;
  by_name_[name_] = Named{&menu, run_};
  const std::size_t count = built.records.size();
  std::copy(built.records.begin(), built.records.end(), run.RecordTable.begin());
  for (std::size_t slot = 0; slot < count; ++slot) {
    run.RecordLines[slot] = built.record_lines[slot] + run.MenuLine - 1;
    run.DataLines[slot] =
        built.data_lines[slot] == 0 ? 0 : built.data_lines[slot] + run.MenuLine - 1;
  }
  run.CurrentRecord = static_cast<std::uint16_t>(count);
  ++taken_;
}

void MenuMemo::Keep(const CompileRun& run) {
  Spell();
  Built built;
  const std::size_t count = run.CurrentRecord;
  built.records.assign(run.RecordTable.begin(),
                       run.RecordTable.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t slot = 0; slot < count; ++slot) {
    built.record_lines.push_back(run.RecordLines[slot] - run.MenuLine + 1);
    built.data_lines.push_back(run.DataLines[slot] == 0 ? 0
                                                        : run.DataLines[slot] - run.MenuLine + 1);
  }
  built.run = run_;
  const auto kept = menus_.insert_or_assign(key_, std::move(built)).first;
  by_name_[name_] = Named{&*kept, run_};
}

}  // namespace zent
