#include "LocalFileName.h"

#include "AnsiCodePage.h"

#include <QUrl>

#include <cstdint>

namespace zelmora {

namespace {

constexpr char16_t EscapeBase = 0xDC00;   // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at bytes[i], or 0.
int ValidSequence(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<std::uint8_t>(bytes[k]); };
    const std::uint8_t lead = at(i);
    int length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const std::uint8_t next = at(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte < 0x80) {
            name.append(QChar(byte));
            ++i;
        } else if (const int length = ValidSequence(bytes, i)) {
            name.append(QString::fromUtf8(bytes.constData() + i, length));
            i += length;
        } else {
            name.append(QChar(char16_t(EscapeBase + byte)));
            ++i;
        }
    }
    return name;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscape(name[i].unicode()))
            continue;
        // An escape that is the low half of a pair is a character, not a byte.
        if (i < name.size() && i > 0 && name[i - 1].isHighSurrogate())
            continue;
        bytes += name.mid(start, i - start).toUtf8();
        if (i < name.size())
            bytes += char(name[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes;
}

QString DisplayFileName(const QString& name)
{
    bool escaped = false;
    for (qsizetype i = 0; i < name.size() && !escaped; ++i)
        escaped = IsEscape(name[i].unicode()) && !(i > 0 && name[i - 1].isHighSurrogate());
    if (!escaped)
        return name;
    const QByteArray bytes = EncodeFileName(name);
    return QString::fromStdU16String(AnsiToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                 static_cast<std::size_t>(bytes.size())));
}

QString LocalFileOfUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // The path as sent, percent escapes and all, so that bytes that are not
    // UTF-8 are not replaced on the way.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty())
        return {};
    // A file on another host (file://server/share/a.txt) keeps its host, as
    // QUrl::toLocalFile gives it.
    const QString host = url.host();
    return host.isEmpty() ? DecodeFileName(path) : QStringLiteral("//") + host + DecodeFileName(path);
}

} // namespace zelmora
