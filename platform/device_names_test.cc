/*
 * Runs IsDeviceName over names that must match and near misses that must not, printing the name on
 * failure.
 */
#include "platform/device_names.h"

#include <gtest/gtest.h>

namespace zent {
namespace {

TEST(DeviceNames, DevicesInAnyCaseWithAnyExtension) {
  for (const char* name : {"CON", "con", "Prn", "AUX", "NUL", "COM1", "com9", "LPT1", "lpt9",
                           "CON.MNU", "nul.txt", "AUX.", "CON .MNU", "COM3.A.B"}) {
    EXPECT_TRUE(IsDeviceName(name)) << name;
  }
}

TEST(DeviceNames, NamesThatOnlyLookLikeDevices) {
  // "COM10" fails by its five-character stem, "COM0" by its digit, "COM" by having none.
  for (const char* name : {"", "CO", "CONS", "CONFIG.BBS", "COM", "COM0", "COM10", "LPT", "LPT0",
                           "XCON", ".CON", "NULL.MNU", "TOP.MNU", "AUX1", "PRN2"}) {
    EXPECT_FALSE(IsDeviceName(name)) << name;
  }
}

}  // namespace
}  // namespace zent
