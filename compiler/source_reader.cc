/*
 * Reads a source file line by line for the phases and reports lines with UTF-8 faults instead of
 * passing them on. With run.utf8 a Utf8Source sits inside the text reader, decodes each raw line
 * and keeps its fault. Next reads and counts a line, then looks at that fault through a plain
 * pointer to the decoder. The count is kept in the run, where ReportError finds it, so only one
 * source can be counted at a time.
 */
#include "compiler/source_reader.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/utf8_text.h"
#include "compiler/compile_run.h"

namespace zent {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// " E2 82": each byte in hexadecimal after a blank.
std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[4];
    // The cast keeps a signed char from being widened with its sign: 0xE2 would otherwise be
    // formatted as FFFFFFE2. Blank, two digits and the ending zero fill the four characters.
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

// " *U+20AC at column 12" or " *bytes E2 82 at column 12".
std::string FaultDetail(const Utf8Fault& fault) {
  const std::string what =
      fault.kind == Utf8Fault::Kind::kNotInCodePage
          ? CodePointName(fault.code_point)
          : (fault.bytes.size() == 1 ? "byte" : "bytes") + HexBytes(fault.bytes);
  return " *" + what + " at column " + std::to_string(fault.column);
}

// "character U+20AC is not in code page 437", "bytes E2 82 are not UTF-8".
std::string FaultInWords(const Utf8Fault& fault) {
  if (fault.kind == Utf8Fault::Kind::kNotInCodePage) {
    return "character " + CodePointName(fault.code_point) + " is not in code page 437";
  }
  const bool one = fault.bytes.size() == 1;
  return (one ? "byte" : "bytes") + HexBytes(fault.bytes) + (one ? " is" : " are") + " not UTF-8";
}

}  // namespace

// Decodes each line and keeps its fault for the reader to report, once the
// line is counted.
class Utf8Source final : public LineDecoder {
 public:
  std::string Decode(std::string_view raw, std::size_t max_length) override {
    // Dropped before decoding, so the mark counts neither towards max_length nor in the columns of
    // faults; later lines keep those bytes.
    if (first_line_ && raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
    first_line_ = false;
    Utf8Decoding line = Utf8ToCp437(raw, max_length);
    // Replaced at each line, so a fault must be read before the next line is decoded.
    fault = std::move(line.fault);
    return std::move(line.text);
  }

  Utf8Fault fault;

 private:
  bool first_line_ = true;
};

SourceReader::SourceReader(CompileRun& run, SourceFile file)
    : run_(run), file_(file), reader_(run.files, SourceFileName(file)) {
  if (run.utf8) {
    auto decoder = std::make_unique<Utf8Source>();
    // The pointer is taken before the move; the decoder lives on in reader_.
    utf8_ = decoder.get();
    reader_.DecodeWith(std::move(decoder));
  }
  run.line_number = 0;
  warn_ = run.sink.wants_warnings();
}

SourceReader::~SourceReader() = default;

bool SourceReader::Next(std::string& line, std::size_t max_length) {
  // A faulty line is not handed out: when the sink returns from the report, the loop reads the
  // next one. If no line without a fault follows, the result is false.
  while (!reader_.AtEnd()) {
    reader_.ReadLine(line, max_length);
    // Raised before the warning and the report, which name this number, and also for lines that
    // are then passed over.
    ++run_.line_number;
    if (const std::size_t feed = warn_ ? line.find('\n') : std::string::npos;
        feed != std::string::npos) {
      run_.sink.Warn({file_,
                      run_.line_number,
                      {},
                      std::nullopt,
                      {ProblemKind::kLoneLineFeed, static_cast<std::int32_t>(feed + 1),
                       "line feed without carriage return: the text after it is read as part "
                       "of this line",
                       0}});
    }
    if (utf8_ == nullptr || utf8_->fault.kind == Utf8Fault::Kind::kNone) return true;
    const Utf8Fault& fault = utf8_->fault;
    ReportError(run_, file_,
                {fault.kind == Utf8Fault::Kind::kNotInCodePage ? messages::kNotInCodePage
                                                               : messages::kNotUtf8,
                 FaultDetail(fault)},
                line,
                {fault.kind == Utf8Fault::Kind::kNotInCodePage ? ProblemKind::kNotCp437
                                                               : ProblemKind::kNotUtf8,
                 static_cast<std::int32_t>(fault.column), FaultInWords(fault), 0});
  }
  return false;
}

void SourceReader::Close() { reader_.Close(); }

}  // namespace zent
