#pragma once

#include <QByteArray>

// Proof Key for Code Exchange (S256) and the state of one authorization request, drawn
// from the system's random source.
struct TSSharePkce {
    QByteArray verifier;  // 43 URL-safe characters
    QByteArray challenge; // base64url(SHA-256(verifier)), unpadded
    QByteArray state;

    static TSSharePkce generate();
    static QByteArray challengeOf(const QByteArray &verifier);
    // count random bytes, base64url without padding.
    static QByteArray randomToken(int count);
};
