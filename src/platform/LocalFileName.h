#pragma once

// File names as the system holds them: bytes, most often UTF-8, but an old
// archive may hold names in another encoding (Windows-1256 Arabic names are
// common). Such a name must reach the open call byte for byte.
//
// A name is carried in a QString: valid UTF-8 is decoded as usual, and each
// byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + (byte - 0x80), which EncodeFileName turns back into that byte.

#include <QByteArray>
#include <QString>

class QUrl;

namespace zelmora {

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// The name for people to read in captions and messages: as it is when it
// holds valid UTF-8; otherwise its bytes read as Windows-1256.
QString DisplayFileName(const QString& name);

// The local file a file: address names, bytes kept exact; empty for any other address.
QString LocalFileOfUrl(const QUrl& url);

} // namespace zelmora
