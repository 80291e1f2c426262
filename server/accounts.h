#pragma once

#include "remote/baglantiu.h"

#include <QString>

#include <memory>

namespace telmora::server {

class Database;

// The session record of the account registered for a workstation: the account, its customer and
// salesperson, no password. Varmi false and Version 3 for an unknown workstation.
std::unique_ptr<TSonucBilgisi> sessionRecord(Database &db, const QString &workstation);
// The same for account `sirano`, signed in at `workstation` (the browser portal's "WEB").
std::unique_ptr<TSonucBilgisi> accountRecord(Database &db, qint32 sirano, const QString &workstation);

// Balance of a customer's account: debits less credits (positive: the customer owes).
double customerBalance(Database &db, qint32 carino);

// The part of the balance that is past its due date: the balance less the debits not yet due
// (0 when the customer owes nothing overdue).
double overdueAmount(Database &db, qint32 carino, double today);

// The overdue-account warning for the basket tab; empty when nothing is overdue.
QString overdueWarning(Database &db, qint32 carino, double today);

// 1234.5 -> "1.234,50"
QString trMoney(double value);

// Order status texts, 1 received ... 6 shipped.
QString orderStatusText(int durum);
// The same as an SQL CASE over the column `col`.
QByteArray orderStatusSql(const char *col);

} // namespace telmora::server
