#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Plain HTTP calls to the method endpoint, bodies written by hand, so tests can send anything.
struct RawReply {
    int status = 0;          // 0: no answer (connection failed or dropped)
    QByteArray body;
    QJsonObject json() const;
    QJsonArray result() const { return json().value(QStringLiteral("result")).toArray(); }
    QJsonValue returned() const { const QJsonArray r = result(); return r.isEmpty() ? QJsonValue() : r.last(); }
    QString error() const { return json().value(QStringLiteral("error")).toString(); }
};

// The session token calls carry when they name none (empty: no Authorization header).
void setDefaultToken(const QString &token);
QString defaultToken();

RawReply rawPost(int port, const QString &method, const QByteArray &body);
RawReply rawPostAs(int port, const QString &token, const QString &method, const QByteArray &body);
RawReply rawGet(int port, const QString &path);
// POST to a path under /datasnap/rest/ with an optional token.
RawReply rawPostPath(int port, const QString &path, const QByteArray &body, const QString &token = {});
// {"_parameters":[...]} from values.
RawReply callMethod(int port, const QString &method, const QJsonArray &params);
RawReply callMethodAs(int port, const QString &token, const QString &method, const QJsonArray &params);

// The sign-in answer for a workstation, name and password (docs/protocol.md).
QJsonObject rawSignIn(int port, const QString &workstation, const QString &user, const QString &password, int version = 3);
// The token of a successful sign-in; empty when it was refused.
QString signInToken(int port, const QString &workstation, const QString &user, const QString &password, int version = 3);

// A session record in its JSON form with the fields the server reads.
QJsonObject sessionJson(int carino, int customerType, int sirano = 0);

// Rows of a table answer as objects keyed by column name.
QList<QJsonObject> tableRows(const QJsonValue &table);
QStringList tableColumns(const QJsonValue &table);
