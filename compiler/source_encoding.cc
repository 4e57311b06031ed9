/*
 * Gives a reader a line decoder when the command line asks for UTF-8, so that lines arrive in code
 * page 437. A line that does not convert cleanly is reported from inside the decoder, while the
 * reader is still fetching it, and its converted text is both shown in the report and handed back.
 */
#include "compiler/source_encoding.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/command_line.h"
#include "common/utf8_text.h"

namespace zent {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// " *U+20AC at column 12" or " *bytes E2 82 at column 12".
std::string FaultDetail(const Utf8Fault& fault) {
  std::string detail = " *";
  if (fault.kind == Utf8Fault::Kind::kNotInCodePage) {
    detail += CodePointName(fault.code_point);
  } else {
    detail += fault.bytes.size() == 1 ? "byte" : "bytes";
    for (char c : fault.bytes) {
      char hex[4];
      // Without the cast a byte from 80 up would turn negative where char is signed and print as
      // FFFFFFE2.
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      detail += hex;
    }
  }
  return detail + " at column " + std::to_string(fault.column);
}

class Utf8Source final : public LineDecoder {
 public:
  explicit Utf8Source(SourceFile file) : file_(file) {}

  std::string Decode(std::string_view raw, std::size_t max_length) override {
    // Dropped before the conversion, so the mark takes up no column in a report.
    if (first_line_ && raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
    first_line_ = false;
    Utf8Decoding line = Utf8ToCp437(raw, max_length);
    if (line.fault.kind != Utf8Fault::Kind::kNone) {
      // The line is being read: the reader counts it only once it has it.
      ++LineNumber;
      ReportError(file_,
                  {line.fault.kind == Utf8Fault::Kind::kNotInCodePage ? messages::kNotInCodePage
                                                                      : messages::kNotUtf8,
                   FaultDetail(line.fault)},
                  line.text);
    }
    return std::move(line.text);
  }

 private:
  SourceFile file_;
  bool first_line_ = true;
};

}  // namespace

void ReadInSourceEncoding(TextReader& reader, SourceFile file) {
  if (TheCommandLine().utf8) reader.DecodeWith(std::make_unique<Utf8Source>(file));
}

}  // namespace zent
