#pragma once

#include <QByteArray>

#include <cstdint>

namespace palvo {

// The 248-byte event record that tells the window server to make a window key. It is
// posted twice to the window's process, first with `phase` 1, then with `phase` 2.
// Every byte not listed is 0:
//   0x04       0xF8 (the record's length)
//   0x08       the phase
//   0x20-0x2F  0xFF
//   0x3A       0x10
//   0x3C-0x3F  the window-server number, least significant byte first
QByteArray makeKeyWindowEventRecord(std::uint32_t windowID, std::uint8_t phase);

} // namespace palvo
