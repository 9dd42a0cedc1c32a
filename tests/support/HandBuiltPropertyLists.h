#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace palvo::test {

// Property lists laid out by hand, shaped the way no writer would shape them: nested far
// deeper than any preferences file, or sharing objects so that a small file expands.

// `depth` arrays, one inside the other, in XML.
inline QByteArray nestedXmlArrays(int depth)
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    xml.reserve(xml.size() + depth * 15 + 8);
    for (int i = 0; i < depth; ++i)
        xml.append("<array>");
    for (int i = 0; i < depth; ++i)
        xml.append("</array>");
    xml.append("</plist>\n");
    return xml;
}

// One object of a binary property list: its type (the marker's high four bits), its
// length, and either the objects it refers to (arrays; a dictionary's keys, then its
// values) or its contents.
struct BinaryObject {
    int type = 0;
    quint64 length = 0;
    std::vector<quint64> references;
    QByteArray contents;
};

inline constexpr int kBinaryInteger = 0x1;
inline constexpr int kBinaryAscii = 0x5;
inline constexpr int kBinaryArray = 0xa;

// The binary form of `objects`, the first being the root.
inline QByteArray binaryPropertyList(const std::vector<BinaryObject>& objects)
{
    const auto sizeFor = [](quint64 largest) -> int { return largest < 0x100 ? 1 : largest < 0x10000 ? 2 : largest < 0x100000000 ? 4 : 8; };
    const auto bigEndian = [](quint64 value, int size) {
        QByteArray bytes;
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
        return bytes;
    };
    const int referenceSize = sizeFor(objects.size());
    QByteArray bytes("bplist00");
    std::vector<quint64> offsets;
    for (const BinaryObject& object : objects) {
        offsets.push_back(static_cast<quint64>(bytes.size()));
        if (object.length < 15) {
            bytes.append(char((object.type << 4) | int(object.length)));
        } else {
            bytes.append(char((object.type << 4) | 0x0f));
            bytes.append(char(0x13)); // an eight-byte integer follows
            bytes.append(bigEndian(object.length, 8));
        }
        for (quint64 reference : object.references)
            bytes.append(bigEndian(reference, referenceSize));
        bytes.append(object.contents);
    }
    const auto table = static_cast<quint64>(bytes.size());
    const int offsetSize = sizeFor(table);
    for (quint64 offset : offsets)
        bytes.append(bigEndian(offset, offsetSize));
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(offsetSize));
    bytes.append(char(referenceSize));
    bytes.append(bigEndian(objects.size(), 8));
    bytes.append(bigEndian(0, 8));
    bytes.append(bigEndian(table, 8));
    return bytes;
}

// `depth` arrays, one inside the other, the innermost holding the integer 1.
inline QByteArray nestedBinaryArrays(int depth)
{
    std::vector<BinaryObject> objects;
    for (int i = 0; i < depth; ++i)
        objects.push_back({ kBinaryArray, 1, { quint64(i + 1) }, {} });
    objects.push_back({ kBinaryInteger, 0, {}, QByteArray(1, '\1') });
    return binaryPropertyList(objects);
}

// `levels` arrays, each holding the next one `fanOut` times; the last holds `leaf`
// `fanOut` times. The file stays small while the tree it stands for holds
// fanOut^levels leaves.
inline QByteArray sharedBinaryArrays(int levels, int fanOut, const BinaryObject& leaf)
{
    std::vector<BinaryObject> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back({ kBinaryArray, quint64(fanOut), std::vector<quint64>(fanOut, quint64(i + 1)), {} });
    objects.push_back(leaf);
    return binaryPropertyList(objects);
}

} // namespace palvo::test
