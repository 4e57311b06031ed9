// ShortString: a length-prefixed text of at most N single-byte characters, as
// the menu language and the record formats use them. Assigning a longer value
// keeps its first N characters; nothing else is ever cut. Characters are bytes
// (code page 437 on the console); no conversion takes place.
#ifndef ZENT_COMMON_SHORT_STRING_H_
#define ZENT_COMMON_SHORT_STRING_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zent {

// The longest text any operation of the programs handles.
inline constexpr std::size_t kMaxText = 255;

// Returns the first `n` characters of `text` (the whole text when shorter).
inline std::string CutText(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= kMaxText, "a length byte holds at most 255");

 public:
  ShortString() = default;
  ShortString(std::string_view text)
      : text_(text.substr(0, N)) {}  // NOLINT: cuts like an assignment
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT
  ShortString(const char* text) : ShortString(std::string_view(text)) {}         // NOLINT
  template <std::size_t M>
  ShortString(const ShortString<M>& other) : ShortString(other.view()) {}  // NOLINT

  ShortString& operator=(std::string_view text) {
    // Copied in place of a general assign, which costs several times the
    // copy for texts this short (records are decoded by the hundred
    // thousand). `text` may lie in this string itself: then it is no longer
    // than the string and is moved before the length changes.
    const std::size_t n = text.size() < N ? text.size() : N;
    if (n <= text_.size()) {
      if (n != 0) std::memmove(text_.data(), text.data(), n);
      text_.resize(n);
    } else {
      text_.resize(n);
      std::memcpy(text_.data(), text.data(), n);
    }
    return *this;
  }
  ShortString& operator=(const std::string& text) { return *this = std::string_view(text); }
  ShortString& operator=(const char* text) { return *this = std::string_view(text); }

  // The same as assigning "", without measuring a C string.
  void clear() { text_.clear(); }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t index) const { return text_[index]; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace zent

#endif  // ZENT_COMMON_SHORT_STRING_H_
