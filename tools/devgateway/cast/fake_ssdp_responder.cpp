/*
 * Answers SSDP searches over UDP from a list of scripted replies and logs what it receives. Each
 * datagram is logged first, then its ST header is matched against the scripts, and a matching
 * reply goes at once, or after its delay, to the address and port the search came from. Replies
 * leave through one socket per source address, and the listening and sending addresses must both
 * be loopback.
 */
#include "cast/fake_ssdp_responder.h"

#include <QNetworkDatagram>
#include <QTimer>

namespace devgw {

QByteArray SsdpAnswerScript::datagram() const {
    QByteArray text = "HTTP/1.1 200 OK\r\n";
    text += "CACHE-CONTROL: max-age=1800\r\n";
    text += "EXT:\r\n";
    text += "LOCATION: " + location + "\r\n";
    text += "SERVER: " + server + "\r\n";
    text += "ST: " + st + "\r\n";
    if (!usn.isEmpty()) {
        text += "USN: " + usn + "\r\n";
    }
    for (const auto& header : extraHeaders) {
        text += header.first + ": " + header.second + "\r\n";
    }
    // The pad line costs 9 bytes besides its x's ("X-PAD: " and the CRLF) and the closing blank
    // line costs 2. From 200 bytes to a padTo of 1000 that leaves 789 x's: 200 + 9 + 789 + 2 =
    // 1000.
    if (padTo > text.size() + 2) {
        text += "X-PAD: " + QByteArray(padTo - text.size() - 2 - 9, 'x') + "\r\n";
    }
    text += "\r\n";
    return text;
}

FakeSsdpResponder::FakeSsdpResponder(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &FakeSsdpResponder::onReadyRead);
}

FakeSsdpResponder::~FakeSsdpResponder() {
    // The sockets are created without a parent, so the hash is their only owner.
    qDeleteAll(m_senders);
}

quint16 FakeSsdpResponder::start(const QHostAddress& address, quint16 port) {
    if (!address.isLoopback()) {
        return 0;  // the responder stays on this machine
    }
    if (!m_socket.bind(address, port)) {
        return 0;
    }
    m_clock.start();
    return m_socket.localPort();
}

QString FakeSsdpResponder::target() const {
    return m_socket.localAddress().toString() + QLatin1Char(':') +
           QString::number(m_socket.localPort());
}

QByteArray FakeSsdpResponder::searchTargetOf(const QByteArray& search) {
    for (const QByteArray& line : search.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Upper-casing only the copy under test accepts "st:" as well, while the value keeps its
        // case for the exact comparison with a script's st. Trimming has already removed the \r
        // that splitting at \n leaves.
        if (trimmed.toUpper().startsWith("ST:")) {
            return trimmed.mid(3).trimmed();
        }
    }
    return {};
}

void FakeSsdpResponder::onReadyRead() {
    // Drains the queue: QUdpSocket does not signal readyRead again while a datagram is left
    // unread.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!datagram.isValid()) {
            break;
        }
        LoggedSearch logged;
        logged.bytes = datagram.data();
        logged.atMs = m_clock.elapsed();
        logged.from = datagram.senderAddress();
        logged.fromPort = static_cast<quint16>(datagram.senderPort());
        m_searches.append(logged);
        emit searchReceived();
        if (!logged.bytes.startsWith("M-SEARCH * HTTP/1.1\r\n")) {
            continue;
        }
        const QByteArray st = searchTargetOf(logged.bytes);
        for (const SsdpAnswerScript& script : m_answers) {
            if (st != "ssdp:all" && st != script.st) {
                continue;
            }
            if (script.delayMs > 0) {
                // The script and the sender are captured by value, because clearAnswers() may
                // empty the list before the timer fires. With this as context, destroying the
                // responder cancels the pending answer.
                QTimer::singleShot(script.delayMs, this, [this, script, logged] {
                    answer(script, logged.from, logged.fromPort);
                });
            } else {
                answer(script, logged.from, logged.fromPort);
            }
        }
    }
}

void FakeSsdpResponder::answer(const SsdpAnswerScript& script, const QHostAddress& to,
                               quint16 port) {
    QUdpSocket* sender = senderFor(script.from);
    if (!sender) {
        return;
    }
    const QByteArray bytes = script.datagram();
    for (int i = 0; i < script.repeats; ++i) {
        if (sender->writeDatagram(bytes, to, port) == bytes.size()) {
            ++m_answersSent;
        }
    }
}

QUdpSocket* FakeSsdpResponder::senderFor(const QHostAddress& from) {
    if (!from.isLoopback()) {
        return nullptr;
    }
    const QString key = from.toString();
    if (auto* existing = m_senders.value(key)) {
        return existing;
    }
    // Port 0 lets the system pick one, and the stored socket keeps it for later answers from this
    // address. A failed bind is not stored, so the next answer tries again.
    auto* socket = new QUdpSocket();
    if (!socket->bind(from, 0)) {
        delete socket;
        return nullptr;
    }
    m_senders.insert(key, socket);
    return socket;
}

}  // namespace devgw
