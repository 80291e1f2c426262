#include "rawcall.h"

#include <QJsonDocument>

#include <httplib.h>

QJsonObject RawReply::json() const
{
    // A body that is not valid JSON, or not an object, yields an empty object.
    return QJsonDocument::fromJson(body).object();
}

namespace {
QString &tokenSlot()
{
    // A function-local static, so every helper in the process shares the value set last.
    static QString t;
    return t;
}
} // namespace

void setDefaultToken(const QString &token)
{
    tokenSlot() = token;
}

QString defaultToken()
{
    return tokenSlot();
}

RawReply rawPostPath(int port, const QString &path, const QByteArray &body, const QString &token)
{
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(60, 0);
    cli.set_write_timeout(60, 0);
    httplib::Headers headers;
    // An empty token sends no Authorization header, which is how a call is made anonymously.
    if (!token.isEmpty())
        headers.emplace("Authorization", "Bearer " + token.toStdString());
    const std::string full = "/datasnap/rest/" + path.toStdString();
    auto res = cli.Post(full.c_str(), headers, body.constData(), std::size_t(body.size()), "application/json");
    // When no response arrives, the default reply has status 0 and an empty body.
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body)};
}

RawReply rawPostAs(int port, const QString &token, const QString &method, const QByteArray &body)
{
    // For example, method "SepetVer2" is posted to /datasnap/rest/TServerMethods1/SepetVer2.
    return rawPostPath(port, u"TServerMethods1/" + method, body, token);
}

RawReply rawPost(int port, const QString &method, const QByteArray &body)
{
    return rawPostAs(port, defaultToken(), method, body);
}

RawReply rawGet(int port, const QString &path)
{
    httplib::Client cli("127.0.0.1", port);
    // The path is sent as given, with no prefix and no token.
    auto res = cli.Get(path.toStdString().c_str());
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body)};
}

RawReply callMethod(int port, const QString &method, const QJsonArray &params)
{
    return callMethodAs(port, defaultToken(), method, params);
}

RawReply callMethodAs(int port, const QString &token, const QString &method, const QJsonArray &params)
{
    // For example, params [1,"x"] become the body {"_parameters":[1,"x"]}.
    return rawPostAs(port, token, method,
                     QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact));
}

QJsonObject rawSignIn(int port, const QString &workstation, const QString &user, const QString &password, int version)
{
    const QJsonObject req{{QStringLiteral("istasyon"), workstation},
                          {QStringLiteral("adi"), user},
                          {QStringLiteral("sifre"), password},
                          {QStringLiteral("surum"), version}};
    // Sign-in is posted without a token.
    return rawPostPath(port, QStringLiteral("oturum/giris"), QJsonDocument(req).toJson(QJsonDocument::Compact)).json();
}

QString signInToken(int port, const QString &workstation, const QString &user, const QString &password, int version)
{
    return rawSignIn(port, workstation, user, password, version).value(QStringLiteral("token")).toString();
}

QJsonObject sessionJson(int carino, int customerType, int sirano)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("baglantiu.TSonucBilgisi")},
                       {QStringLiteral("id"), 1},
                       {QStringLiteral("fields"), QJsonObject{{QStringLiteral("FCARINO"), carino},
                                                              {QStringLiteral("FMusteriTipi"), customerType},
                                                              {QStringLiteral("FSirano"), sirano},
                                                              {QStringLiteral("FVarmi"), true}}}};
}

QStringList tableColumns(const QJsonValue &table)
{
    QStringList names;
    for (const QJsonValue c : table.toObject().value(QStringLiteral("columns")).toArray())
        names << c.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QList<QJsonObject> tableRows(const QJsonValue &table)
{
    const QStringList names = tableColumns(table);
    QList<QJsonObject> rows;
    for (const QJsonValue r : table.toObject().value(QStringLiteral("rows")).toArray()) {
        const QJsonArray cells = r.toArray();
        QJsonObject row;
        // Cells pair with column names by index, and any surplus is dropped. For example, columns
        // [a,b] and row [1] give {"a":1}.
        for (qsizetype i = 0; i < names.size() && i < cells.size(); ++i)
            row.insert(names[i], cells[i]);
        rows << row;
    }
    return rows;
}
