/*
 * Starts from an all-zero buffer and overwrites the few bytes that differ; shifting puts window
 * number 0x01020304 down as 04 03 02 01 whatever the host's byte order.
 */
#include "workspace/WindowServerEventRecord.h"

namespace palvo {

QByteArray makeKeyWindowEventRecord(std::uint32_t windowID, std::uint8_t phase)
{
    QByteArray record(0xF8, '\0');
    record[0x04] = static_cast<char>(0xF8);
    record[0x08] = static_cast<char>(phase);
    for (int offset = 0x20; offset <= 0x2F; ++offset)
        record[offset] = static_cast<char>(0xFF);
    record[0x3A] = 0x10;
    for (int i = 0; i < 4; ++i)
        record[0x3C + i] = static_cast<char>((windowID >> (8 * i)) & 0xFF);
    return record;
}

} // namespace palvo
