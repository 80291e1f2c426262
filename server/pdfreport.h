#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace telmora::server {

class Database;

// Server-rendered PDF documents (QPdfWriter from a small HTML document; needs a QGuiApplication).
// An empty array when the record asked for does not exist.

// The virtual-POS receipt of record `sirano`.
QByteArray receiptPdf(Database &db, qint32 sirano);

// Reports of the salesperson desk: 6 with a customer = customer summary; 6 without one = the
// receivables due dates of the customers `shown` lets through; 7 = purchase/sales table of a
// customer between two dates.
QByteArray reportPdf(Database &db, qint32 raporno, qint32 carino, const QString &salesperson, double from, double to,
                     const std::function<bool(qint32 carino)> &shown);

// Any HTML rendered to an A4 PDF.
QByteArray htmlToPdf(const QString &title, const QString &html);

} // namespace telmora::server
