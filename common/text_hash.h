// A hash of a text for in-memory tables of many texts (kept expansions and
// menus): eight bytes at a time, multiplied and folded. Several times as
// fast as the general string hash on short texts, and as well spread for
// tables; not for anything stored or compared across processes.
#ifndef ZENT_COMMON_TEXT_HASH_H_
#define ZENT_COMMON_TEXT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zent {

inline std::size_t TextHash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = text.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, text.data() + at, text.size() - at);
  hash = (hash ^ rest) * kMultiplier;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// TextHash as the hash of a table keyed by std::string.
struct TextHasher {
  std::size_t operator()(const std::string& text) const { return TextHash(text); }
};

}  // namespace zent

#endif  // ZENT_COMMON_TEXT_HASH_H_
