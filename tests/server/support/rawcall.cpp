#include "rawcall.h"

#include <QJsonDocument>

#include <httplib.h>

QJsonObject RawReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

RawReply rawPost(int port, const QString &method, const QByteArray &body)
{
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(60, 0);
    cli.set_write_timeout(60, 0);
    const std::string path = "/datasnap/rest/TServerMethods1/" + method.toStdString();
    auto res = cli.Post(path.c_str(), body.constData(), std::size_t(body.size()), "application/json");
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body)};
}

RawReply rawGet(int port, const QString &path)
{
    httplib::Client cli("127.0.0.1", port);
    auto res = cli.Get(path.toStdString().c_str());
    if (!res)
        return {};
    return {res->status, QByteArray::fromStdString(res->body)};
}

RawReply callMethod(int port, const QString &method, const QJsonArray &params)
{
    return rawPost(port, method, QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact));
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
        for (qsizetype i = 0; i < names.size() && i < cells.size(); ++i)
            row.insert(names[i], cells[i]);
        rows << row;
    }
    return rows;
}
