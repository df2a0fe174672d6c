#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;

// Receives the one redirect of a browser sign-in: listens on 127.0.0.1 only, answers the
// first GET of the callback path and closes.
class TSShareLoopbackListener : public QObject
{
    Q_OBJECT

public:
    explicit TSShareLoopbackListener(QObject *parent = nullptr);

    bool listen(quint16 port);
    void close();
    bool isListening() const { return m_server.isListening(); }

    static constexpr const char *kCallbackPath = "/callback";

signals:
    void callbackReceived(const QUrlQuery &query);

private:
    void acceptConnection();
    void readRequest(QTcpSocket *socket);
    static void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &text);

    QTcpServer m_server;
};
