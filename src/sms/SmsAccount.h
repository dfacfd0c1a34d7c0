#pragma once

#include "app/Database.h"
#include "sms/SmsGateway.h"

#include <QString>

// The shop's one account with the SMS provider (the first row of 短信帐户). The
// password is stored in its encoded form, never as typed, and is not written to
// any message or log.
namespace sms {

struct SmsAccount {
    bool stored = false;     // a row exists
    QString user;            // 用户名
    QString password;        // as typed (decoded from 密码)
    QString gatewayName;     // 网关: "中亿传媒0739" / "中亿传媒106" / ""
    QString base0739;        // 网关1地址: base address of gateway 1 ("http://host:8004")
    QString base106;         // 网关2地址: base address of gateway 2
    Gateway gateway() const { return gatewayOf(gatewayName); }
    QString base() const { return gateway() == Gateway::G106 ? base106 : base0739; }
};

// Reads the first row (by id); an empty SmsAccount when there is none.
SmsAccount loadAccount(Database &db);
// Writes the first row (inserting one when the table is empty) in one transaction
// and sets session().SmsGateway. Throws DbError.
void storeAccount(Database &db, const SmsAccount &account);
// Removes every account row. Throws DbError.
void deleteAccount(Database &db);

// A database made before the gateway addresses were kept with the account lacks
// their columns: they are added (once per connection).
void ensureAccountColumns(Database &db);

} // namespace sms
