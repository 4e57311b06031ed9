// The one hash of a text for the programs' in-memory tables, for a table
// keyed by std::string that is also looked up by std::string_view. Not for
// anything stored or compared across processes.
#ifndef ZENT_COMMON_TEXT_HASH_H_
#define ZENT_COMMON_TEXT_HASH_H_

#include <cstddef>
#include <functional>
#include <string_view>

namespace zent {

inline std::size_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

struct TextHasher {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return TextHash(text); }
};

}  // namespace zent

#endif  // ZENT_COMMON_TEXT_HASH_H_
