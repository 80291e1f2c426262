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

RawReply rawPost(int port, const QString &method, const QByteArray &body);
RawReply rawGet(int port, const QString &path);
// {"_parameters":[...]} from values.
RawReply callMethod(int port, const QString &method, const QJsonArray &params);

// A session record in its JSON form with the fields the server reads.
QJsonObject sessionJson(int carino, int customerType, int sirano = 0);

// Rows of a table answer as objects keyed by column name.
QList<QJsonObject> tableRows(const QJsonValue &table);
QStringList tableColumns(const QJsonValue &table);
