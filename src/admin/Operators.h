#pragma once

#include "app/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

// The shop's operators (table 登陆): who may log in, with which password and
// branch, and the rights strings that gate the main window's entries. Passwords
// are stored only as hashes (app/Password.h).
namespace admin {

// Why an operator was not stored: the message to show, and the field to correct.
class OperatorRefusal : public std::runtime_error {
public:
    enum class Field { Name, Password, Repeat, Branch };
    OperatorRefusal(const QString &text, Field field)
        : std::runtime_error(text.toStdString()), text_(text), field_(field) {}
    const QString &text() const { return text_; }
    Field field() const { return field_; }
private:
    QString text_;
    Field field_;
};

// What the operator editor was given.
struct OperatorEntry {
    QString name;
    QString password;
    QString repeat;    // the password typed again
    QString branch;
};

struct Operator {
    qint64 id = 0;
    QString name;
    QString branch;
};

// The operator whose name cannot be changed.
extern const char *const kAdminName;

// Every operator in stored order.
std::vector<Operator> operators(Database &db);
// The operator of exactly this name (the list's nodes are names), the oldest when
// an older database holds the name twice.
std::optional<Operator> operatorNamed(Database &db, const QString &name);
std::optional<Operator> operatorById(Database &db, qint64 id);
// The branches an operator may belong to: "总部", then every 分店 in stored order.
QStringList branchChoices(Database &db);

// Adds an operator with every right granted. Checks, in order: a name, a password,
// the same password twice, a name no operator has (letter case ignored, as the
// login finds names). Throws OperatorRefusal before anything is written; returns
// the new operator's key.
qint64 addOperator(Database &db, const OperatorEntry &entry);

// Changes an operator's name, password and branch in one transaction. Checks, in
// order: a name, a password, the same password twice, a branch, a name no other
// operator has. The operator "admin" keeps its name whatever was typed. Throws
// OperatorRefusal (nothing written), or DbError when the operator is gone.
void editOperator(Database &db, qint64 id, const OperatorEntry &entry);

// Deletes the operators of exactly this name; false when there is none.
bool deleteOperator(Database &db, const QString &name);

// A rights group as check boxes: box i (from 0) is ticked when position i + 1 of
// the stored string grants the right (as the login reads it).
QList<bool> rightsTicks(const QString &stored, int count);
// The string the ticks make: "1" ticked, "0" clear, one character per box.
QString rightsString(const QList<bool> &ticks);
// right1 .. right5 of the operator of exactly this name (empty when there is none).
QStringList storedRights(Database &db, const QString &name);
// Stores rights string `group` (1..5: right1..right5) of the operators of this name.
void storeRights(Database &db, const QString &name, int group, const QString &rights);

// The logged-in operator's password change. The operator is the row the login
// found for `user` (the name as typed at login); the old password is checked and
// the new one stored through the password hash.
enum class PasswordChange { Changed, RepeatDiffers, WrongOldPassword };
PasswordChange changePassword(Database &db, const QString &user, const QString &oldPassword,
                              const QString &newPassword, const QString &repeat);

} // namespace admin
