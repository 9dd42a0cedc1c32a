#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// Fuzzer inputs as Qt bytes, and a check that ends the run with a message the fuzzer
// keeps beside the input that broke it.
inline QByteArray fuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (false)

// Values made from fuzzer bytes, for readers whose input is no byte string (D-Bus
// properties): each read takes the next bytes, and reads past the end give zeros.
class FuzzReader {
public:
    explicit FuzzReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    bool atEnd() const { return at_ >= bytes_.size(); }
    std::uint8_t byte() { return at_ < bytes_.size() ? std::uint8_t(bytes_[at_++]) : 0; }
    template <class T>
    T raw()
    {
        char buffer[sizeof(T)] = {};
        for (char& c : buffer)
            c = char(byte());
        T value;
        std::memcpy(&value, buffer, sizeof(T));
        return value;
    }
    // A length byte, then that many bytes of UTF-8.
    QString text()
    {
        const int length = byte();
        const QByteArray piece = bytes_.mid(at_, length);
        at_ += piece.size();
        return QString::fromUtf8(piece);
    }
    // One of `known` (when the byte says so) or a text of its own.
    QString key(std::initializer_list<const char*> known)
    {
        const std::uint8_t choice = byte();
        if (choice < 0x80 && known.size() > 0)
            return QString::fromLatin1(known.begin()[choice % known.size()]);
        return text();
    }
    // Any plain value D-Bus would bring: a truth, numbers of each width (every double,
    // not-a-number and the infinities too), texts, lists of texts, lists and maps.
    QVariant variant(int depth = 0)
    {
        switch (byte() % 9) {
        case 0: return QVariant(bool(byte() & 1));
        case 1: return QVariant(raw<std::int32_t>());
        case 2: return QVariant(raw<std::uint32_t>());
        case 3: return QVariant(qlonglong(raw<std::int64_t>()));
        case 4: return QVariant(raw<double>());
        case 5: return QVariant(text());
        case 6: {
            QStringList texts;
            for (int n = byte() % 8; n > 0; --n)
                texts << text();
            return QVariant(texts);
        }
        case 7: {
            QVariantMap map;
            if (depth < 3)
                for (int n = byte() % 8; n > 0; --n)
                    map.insert(text(), variant(depth + 1));
            return QVariant(map);
        }
        default: {
            QVariantList list;
            if (depth < 3)
                for (int n = byte() % 8; n > 0; --n)
                    list << variant(depth + 1);
            return QVariant(list);
        }
        }
    }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};
