// A sink for the tests of what a phase does when the run goes on after a
// report: it keeps every error and warning the run hands it, in order, and
// returns to the phase.
#ifndef ZENT_TESTS_SUPPORT_RECORDING_SINK_H_
#define ZENT_TESTS_SUPPORT_RECORDING_SINK_H_

#include <vector>

#include "compiler/report_error.h"

namespace zent::testing {

struct RecordingSink final : SourceErrorSink {
  void Take(const SourceError& error) override { errors.push_back(error); }
  void Warn(const SourceError& warning) override { warnings.push_back(warning); }
  bool wants_warnings() const override { return true; }

  std::vector<SourceError> errors;
  std::vector<SourceError> warnings;
};

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_RECORDING_SINK_H_
