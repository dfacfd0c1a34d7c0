// The six-bit codec of kf.ini's password: any text decodes without a fault, and
// whatever is encoded decodes back to itself.
#include "FuzzInput.h"

#include "app/SixBit.h"

#include <QStringDecoder>
#include <QStringEncoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    DecodeSixBitBytes(in);
    DecodeSixBit(QString::fromUtf8(in));
    // The encoded form is capped (kf.ini's line): only shorter inputs come back whole.
    if (in.size() > 7000) return 0;
    if (DecodeSixBitBytes(EncodeSixBitBytes(in)) != in) fuzz::fail("bytes do not survive encode and decode");
    const QString text = QString::fromUtf8(in);
    // Text GBK can hold survives the round trip.
    QStringEncoder gbk("GBK");
    const QByteArray g = gbk.encode(text);
    if (!gbk.hasError() && QStringDecoder("GBK").decode(g) == text && DecodeSixBit(EncodeSixBit(text)) != text)
        fuzz::fail("text does not survive encode and decode");
    return 0;
}
