/*
 * Hashes the bytes with Qt's MD5; the view wraps them without a copy, and empty input still gives
 * 32 digits.
 */
#include "native/hashes.h"

#include <QCryptographicHash>

namespace quovex::native {

std::string md5_hex(std::string_view bytes) {
    QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

}  // namespace quovex::native
