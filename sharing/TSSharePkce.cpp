#include "TSSharePkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
const auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

TSSharePkce TSSharePkce::generate()
{
    TSSharePkce pkce;
    pkce.verifier = randomToken(32);
    pkce.challenge = challengeOf(pkce.verifier);
    pkce.state = randomToken(24);
    return pkce;
}

QByteArray TSSharePkce::challengeOf(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

QByteArray TSSharePkce::randomToken(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->generate() & 0xff);
    return bytes.toBase64(kBase64Url);
}
