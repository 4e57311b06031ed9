// The device names of DOS and Windows: CON, PRN, AUX, NUL, COM1 to COM9 and
// LPT1 to LPT9. A file name made of one of them, with any extension
// ("CON.MNU"), opens the device there instead of a file, so the programs
// never create or open such a file on any host: menu files of a board stay
// usable on every system that runs the board.
#ifndef ZENT_PLATFORM_DEVICE_NAMES_H_
#define ZENT_PLATFORM_DEVICE_NAMES_H_

#include <string_view>

namespace zent {

// True when `name` (one part of a path, without separators) names a device:
// its part before the first '.', blanks at its end ignored, equals a device
// name ignoring ASCII letter case.
bool IsDeviceName(std::string_view name);

}  // namespace zent

#endif  // ZENT_PLATFORM_DEVICE_NAMES_H_
