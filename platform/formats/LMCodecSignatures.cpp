#include "LMCodecSignatures.h"

#include <QList>
#include <QtEndian>

bool LMCodecSignatures::avif(const QByteArray &head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    // The major brand, the minor version, then the compatible brands.
    const qint64 boxEnd = qMin<qint64>(head.size(), qFromBigEndian<quint32>(head.constData()));
    for (qint64 at = 8; at + 4 <= boxEnd; at += at == 8 ? 8 : 4) {
        const QByteArray brand = head.mid(at, 4);
        if (brand == "avif" || brand == "avis")
            return true;
    }
    return false;
}

bool LMCodecSignatures::heif(const QByteArray &head)
{
    static const QList<QByteArray> kBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"};
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && kBrands.contains(head.mid(8, 4)) && !avif(head);
}

bool LMCodecSignatures::jxl(const QByteArray &head)
{
    static const QByteArray kCodeStream("\xff\x0a", 2);
    static const QByteArray kContainer("\0\0\0\x0cJXL \r\n\x87\n", 12);
    return head.startsWith(kCodeStream) || head.startsWith(kContainer);
}
