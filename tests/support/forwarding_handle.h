// A write handle that hands every call to the one it wraps: the base of the
// tests' handles that watch what the file layer does, each overriding only
// the calls it watches.
#ifndef ZENT_TESTS_SUPPORT_FORWARDING_HANDLE_H_
#define ZENT_TESTS_SUPPORT_FORWARDING_HANDLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/disk.h"

namespace zent::testing {

class ForwardingWriteHandle : public WriteHandle {
 public:
  explicit ForwardingWriteHandle(std::unique_ptr<WriteHandle> inner) : inner_(std::move(inner)) {}
  int Write(const char* data, std::size_t size) override { return inner_->Write(data, size); }
  int Sync() override { return inner_->Sync(); }
  void StartWriteBack() override { inner_->StartWriteBack(); }
  void StartSync() override { inner_->StartSync(); }
  int SetMode(unsigned mode) override { return inner_->SetMode(mode); }
  int SetOwner(std::uint32_t owner, std::uint32_t group) override {
    return inner_->SetOwner(owner, group);
  }
  int Truncate() override { return inner_->Truncate(); }
  int Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<WriteHandle> inner_;
};

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_FORWARDING_HANDLE_H_
