#pragma once
// A stand-in for the receivers of a home network, on loopback: it listens for M-SEARCH
// datagrams on 127.0.0.1, logs each one, and answers every search with the scripted
// answers, each sent unicast from a socket bound to its own address (127.0.0.2, .3 ...),
// so every answer seems to come from another machine. It sends no multicast.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUdpSocket>

namespace devgw {

struct SsdpAnswerScript {
    QHostAddress from;  // the answer's source address
    QByteArray location;
    QByteArray usn;
    QByteArray server = "Linux/5.10 UPnP/1.0 DevRenderer/1.0";
    QByteArray st = "urn:schemas-upnp-org:device:MediaRenderer:1";
    int repeats = 1;  // copies sent for each search
    int delayMs = 0;  // before the first copy
    int padTo = 0;    // pad the datagram to this many bytes (oversize answers)
    QList<QPair<QByteArray, QByteArray>> extraHeaders;

    QByteArray datagram() const;
};

struct LoggedSearch {
    QByteArray bytes;
    qint64 atMs = 0;  // since the responder started
    QHostAddress from;
    quint16 fromPort = 0;
};

class FakeSsdpResponder : public QObject {
    Q_OBJECT
public:
    explicit FakeSsdpResponder(QObject* parent = nullptr);
    ~FakeSsdpResponder() override;

    // Listens on address:port (0: a free port); returns the port, 0 on failure.
    quint16 start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_socket.localPort(); }
    QString target() const;  // "127.0.0.1:PORT"

    void addAnswer(const SsdpAnswerScript& answer) { m_answers.append(answer); }
    void clearAnswers() { m_answers.clear(); }

    const QList<LoggedSearch>& searches() const { return m_searches; }
    int answersSent() const { return m_answersSent; }

Q_SIGNALS:
    void searchReceived();

private:
    void onReadyRead();
    void answer(const SsdpAnswerScript& script, const QHostAddress& to, quint16 port);
    QUdpSocket* senderFor(const QHostAddress& from);
    static QByteArray searchTargetOf(const QByteArray& search);

    QUdpSocket m_socket;
    QElapsedTimer m_clock;
    QList<SsdpAnswerScript> m_answers;
    QList<LoggedSearch> m_searches;
    QHash<QString, QUdpSocket*> m_senders;
    int m_answersSent = 0;
};

}  // namespace devgw
