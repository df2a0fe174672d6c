#include "TSShareLoopbackListener.h"

#include "TSShareLog.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
constexpr qint64 kLongestRequest = 16 * 1024;
}

TSShareLoopbackListener::TSShareLoopbackListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TSShareLoopbackListener::acceptConnection);
}

bool TSShareLoopbackListener::listen(quint16 port)
{
    if (m_server.listen(QHostAddress(QHostAddress::LocalHost), port))
        return true;
    qCWarning(lcTSShare) << "cannot listen for the sign-in redirect on port" << port << m_server.errorString();
    return false;
}

void TSShareLoopbackListener::close()
{
    m_server.close();
}

void TSShareLoopbackListener::acceptConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void TSShareLoopbackListener::readRequest(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > kLongestRequest) {
        answer(socket, "400 Bad Request", "Bad request.");
        return;
    }
    if (!socket->canReadLine() || !socket->peek(kLongestRequest).contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    const QUrl target(requestLine.value(1).startsWith('/') ? QString::fromLatin1(requestLine.value(1)) : QString());
    if (requestLine.value(0) != "GET" || target.path() != QLatin1String(kCallbackPath)) {
        answer(socket, "404 Not Found", "Not found.");
        return;
    }
    answer(socket, "200 OK", "Lumora has received the sign-in. You can close this page.");
    close();
    emit callbackReceived(QUrlQuery(target.query(QUrl::FullyEncoded)));
}

void TSShareLoopbackListener::answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &text)
{
    const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lumora</title></head><body><p>"
        + text + "</p></body></html>";
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(page.size()) + "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + page);
    socket->disconnectFromHost();
}
