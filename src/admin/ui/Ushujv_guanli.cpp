/*
 * Backs up and restores the shop's data from one dialog, taking the single-user file path or the
 * server path according to DM->networkMode(). Backup picks a target, runs the admin helper under
 * runWithProgress, reports the name actually written and records the date in shezhi.ini. Restore
 * runs in a fixed order: check the chosen backup, confirm, keep a safety copy, replace the data,
 * then afterRestore upgrades the schema and announces the change. Server tasks that need a
 * password loop back through askLogin, which uses an installed LoginPrompt when one is set and a
 * modal dialog otherwise.
 */
#include "admin/ui/Ushujv_guanli.h"

#include "admin/Maintenance.h"
#include "admin/ServerBackup.h"
#include "admin/ShopBackup.h"
#include "admin/ui/WorkProgress.h"
#include "app/IniFile.h"
#include "app/Notices.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used by both the save and the open dialogs in single-user mode, so a restore offers the same
// kind of file a backup writes.
const QString kFileFilter = QStringLiteral("ACCESS 文件 (*.mdb);;所有文件 (*)");
// Server-mode filter; backupServer adds ".backup" itself when the chosen name has no suffix,
// because the filter alone does not add one.
const QString kServerFilter = QStringLiteral("数据库备份文件 (*.backup);;所有文件 (*)");

// A function-local static shared by every dialog in the process. It stays empty until
// setLoginPrompt stores a function, and storing an empty function sends askLogin back to the
// dialog.
Tshujv_guanli::LoginPrompt &installedPrompt()
{
    static Tshujv_guanli::LoginPrompt prompt;
    return prompt;
}

// When askUser is false the user field is read-only and holds the connection's login, so only the
// password is asked for. The user name is trimmed and the password is kept exactly as typed.
std::optional<Tshujv_guanli::Login> dialogPrompt(QWidget *parent, const QString &why, const QString &user, bool askUser)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ServerLogin"));
    dialog.setWindowTitle(QStringLiteral("数据库登录"));
    auto *form = new QFormLayout(&dialog);
    auto *text = new QLabel(why, &dialog);
    text->setWordWrap(true);
    form->addRow(text);
    auto *userEdit = new QLineEdit(user, &dialog);
    userEdit->setReadOnly(!askUser);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(askUser ? QStringLiteral("所有者用户名：") : QStringLiteral("用户名："), userEdit);
    form->addRow(QStringLiteral("密码："), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    (askUser ? userEdit : password)->setFocus();
    // Cancel and a blank user name both give no login, and every caller then stops without
    // retrying.
    if (dialog.exec() != QDialog::Accepted || userEdit->text().trimmed().isEmpty()) return std::nullopt;
    return Tshujv_guanli::Login{userEdit->text().trimmed(), password->text()};
}

// A non-empty installed prompt takes over completely, so no dialog is built at all.
std::optional<Tshujv_guanli::Login> askLogin(QWidget *parent, const QString &why, const QString &user, bool askUser)
{
    if (installedPrompt()) return installedPrompt()(why, user, askUser);
    return dialogPrompt(parent, why, user, askUser);
}

// Opens the connection again after a restore that did not happen; a failure shows
// at the next statement, which connects again by itself.
void reopenQuietly(Database &db)
{
    try {
        db.reopen();
    } catch (const DbError &) {
    }
}

// Local time down to the second. Backup names made by the same function therefore differ and sort
// in time order.
QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); }

// The backup that was just made: its date in shezhi.ini.
void recordBackupDate()
{
    // A failed write is only reported: the backup file already exists and is not removed.
    IniFile ini(paths().shopFile(QStringLiteral("shezhi.ini")));
    if (!ini.write(QStringLiteral("最后备份时间"), QStringLiteral("值"), sqlvalue::dayText(QDate::currentDate())))
        messages().error(QStringLiteral("备份已完成，但无法把备份日期写入 %1。")
                             .arg(QDir::toNativeSeparators(ini.path())));
}

// The paths are compared as absolute paths. A different written path means the helper avoided an
// existing file, and the message then names the file that holds this backup.
QString savedAs(const QString &asked, const QString &written)
{
    QString text = QStringLiteral("数据文件备份成功！");
    if (QFileInfo(asked).absoluteFilePath() != QFileInfo(written).absoluteFilePath())
        text += QStringLiteral("\n同名文件已存在，没有覆盖它；这次的备份保存为：%1").arg(QDir::toNativeSeparators(written));
    return text;
}

} // namespace

// Moves the prompt into the static slot, where it holds for every later askLogin until it is
// replaced.
void Tshujv_guanli::setLoginPrompt(LoginPrompt prompt) { installedPrompt() = std::move(prompt); }

Tshujv_guanli::Tshujv_guanli(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tshujv_guanli"));
    setWindowTitle(QStringLiteral("数据管理"));
    auto *outer = new QVBoxLayout(this);
    Memo1 = controls::named<QPlainTextEdit>(this, QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("该操作是将数据库进行备份和恢复\n执行前一定要确认，以避免造成不必要的损失"));
    Memo1->setMaximumHeight(80);
    outer->addWidget(Memo1);
    Label2 = controls::named<QLabel>(this, QStringLiteral("Label2"));
    // The receipt designs are files of the shop folder, not rows of the database.
    Label2->setText(QStringLiteral("说明：该数据备份不包括小票设计备份，请备份店铺文件夹中的所有\n"
                                   "自定义报表N.json文件（自定义报表1.json至自定义报表6.json）来实现小票备份\n"
                                   "店铺文件夹：%1").arg(QDir::toNativeSeparators(paths().shopDir)));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(Label2);
    auto *row = new QHBoxLayout;
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("备份"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("恢复"));
    Button3 = controls::button(this, QStringLiteral("Button3"), QStringLiteral("退出"));
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addWidget(Button3);
    outer->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &Tshujv_guanli::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tshujv_guanli::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tshujv_guanli::Button3Click);
    resize(460, 220);
}

void Tshujv_guanli::Button3Click() { reject(); }

void Tshujv_guanli::Button1Click()
{
    // Without a data module there is no connection to back up, so the click does nothing.
    if (!DM) return;
    if (DM->networkMode()) backupServer();
    else backupFile();
}

void Tshujv_guanli::backupFile()
{
    // The suggested name sits in the shop folder and carries stamp(), so repeated backups do not
    // suggest the same file.
    const QString suggested = paths().shopFile(QStringLiteral("数据备份%1.mdb").arg(stamp()));
    const QString chosen = fileChooser().saveFile(QStringLiteral("选择备份路径和文件名"), suggested, kFileFilter);
    if (chosen.isEmpty()) return;
    // The helper may turn the chosen name into a different target. Progress and the final message
    // both use that target, not the name typed by the user.
    const QString target = admin::backupFileName(chosen);
    const QString source = DM->ADOConnection1.location();
    // The total is at least 1, so the percent lambda never divides by zero. For example, 50 MB of
    // partFile(target) out of 200 MB gives 25; runWithProgress keeps the value at 99 or below.
    const qint64 total = qMax<qint64>(1, admin::databaseBytes(source));
    QString written;
    try {
        // The copy runs on a worker thread. Any MaintenanceError it throws is rethrown here on the
        // UI thread.
        runWithProgress(this, QStringLiteral("正在备份数据，请稍候……"),
                        [&] { written = admin::backupSqliteFile(source, target); },
                        [&] { return int(QFileInfo(admin::partFile(target)).size() * 100 / total); });
    } catch (const admin::MaintenanceError &e) {
        messages().error(QStringLiteral("数据文件备份失败！\n%1").arg(e.text()));
        return;
    }
    messages().information(savedAs(target, written));
    recordBackupDate();
}

void Tshujv_guanli::backupServer()
{
    const QString suggested = paths().shopFile(QStringLiteral("数据备份%1.backup").arg(stamp()));
    QString chosen = fileChooser().saveFile(QStringLiteral("选择备份路径和文件名"), suggested, kServerFilter);
    if (chosen.isEmpty()) return;
    // The suffix is added only when the name has none, so a name such as "x.bak" is kept as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".backup");
    // Copied out of the connection so a password typed later fills in this copy only; nothing is
    // stored.
    PgParams p = admin::connectionParams(DM->ADOConnection1);
    QString written;
    // Each PasswordNeeded asks again with the same user and retries with the new password. Only a
    // cancelled prompt or another MaintenanceError leaves the loop without a backup.
    for (;;) {
        try {
            runWithProgress(this, QStringLiteral("正在备份服务器上的数据库，请稍候……"),
                            [&] { written = admin::backupServerDatabase(p, chosen); });
            break;
        } catch (const admin::PasswordNeeded &) {
            const auto login = askLogin(this, QStringLiteral("备份服务器上的数据库需要登录“%1”的密码（不会保存）。").arg(p.user),
                                        p.user, false);
            if (!login) return;
            p.password = login->password;
        } catch (const admin::MaintenanceError &e) {
            messages().error(QStringLiteral("数据文件备份失败！\n%1").arg(e.text()));
            return;
        }
    }
    messages().information(savedAs(chosen, written));
    recordBackupDate();
}

void Tshujv_guanli::Button2Click()
{
    if (!DM) return;
    const QString chosen = fileChooser().openFile(QStringLiteral("选择备份文件"),
                                                  DM->networkMode() ? kServerFilter : kFileFilter);
    // Cancelled: the connection and the data stay as they are.
    if (chosen.isEmpty()) return;
    // Disabled for the whole restore so a second click cannot start another one. Both restore
    // paths return here, so the button comes back on either way.
    Button2->setEnabled(false);
    if (DM->networkMode()) restoreServer(chosen);
    else restoreFile(chosen);
    Button2->setEnabled(true);
}

void Tshujv_guanli::restoreFile(const QString &chosen)
{
    // The restore object stages the work, and discard() is called on every path that ends before
    // replace succeeds.
    admin::SqliteRestore restore(DM->ADOConnection1.location(), chosen);
    // Discards first and then reports, so the message comes after the staged data is gone.
    const auto fail = [&](const QString &why) {
        restore.discard();
        messages().error(QStringLiteral("数据文件恢复失败，当前数据没有改动。\n%1").arg(why));
    };
    try {
        // The backup is checked before the question, so the user confirms only a file that passed
        // prepare().
        runWithProgress(this, QStringLiteral("正在检查备份文件，请稍候……"), [&] { restore.prepare(); });
    } catch (const admin::MaintenanceError &e) {
        return fail(e.text());
    }
    if (!messages().question(QStringLiteral("确实要用备份文件“%1”中的数据替换当前的全部数据吗？\n当前的数据会先另存一份。")
                                 .arg(QDir::toNativeSeparators(chosen)))) {
        restore.discard();
        return;
    }
    try {
        // The safety copy is made before replace. A failure in either step goes through fail(),
        // which discards the staged restore.
        runWithProgress(this, QStringLiteral("正在另存当前的数据，请稍候……"), [&] { restore.keepSafetyCopy(); });
        restore.replace(DM->ADOConnection1);
    } catch (const admin::MaintenanceError &e) {
        return fail(e.text());
    } catch (const DbError &e) {
        return fail(e.text());
    }
    // afterRestore gets the safety copy's path so the user can be told where the old data went.
    afterRestore(restore.safetyCopy());
}

void Tshujv_guanli::restoreServer(const QString &chosen)
{
    // An empty problem means the dump is usable. A thrown MaintenanceError is turned into the same
    // text, so both end in one message.
    QString problem;
    try {
        runWithProgress(this, QStringLiteral("正在检查备份文件，请稍候……"), [&] { problem = admin::checkServerDump(chosen); });
    } catch (const admin::MaintenanceError &e) {
        problem = e.text();
    }
    if (!problem.isEmpty()) {
        messages().error(QStringLiteral("数据文件恢复失败，当前数据没有改动。\n所选文件不是可用的数据备份：%1").arg(problem));
        return;
    }
    if (!messages().question(QStringLiteral("确实要用备份文件“%1”中的数据替换服务器上的全部数据吗？\n当前的数据会先另存一份。")
                                 .arg(QDir::toNativeSeparators(chosen))))
        return;
    Database &main = DM->ADOConnection1;
    // Each attempt copies these server parameters and overwrites only the user and password with
    // the owner's login.
    const PgParams server = admin::connectionParams(main);
    QString why = QStringLiteral("恢复服务器上的数据库需要数据库所有者的登录（不会保存）。");
    // A wrong owner login, from the privilege check or from the restore itself, loops back with
    // the why text changed. A cancelled prompt leaves without restoring.
    for (;;) {
        const auto login = askLogin(this, why, QString(), true);
        if (!login) return;
        PgParams owner = server;
        owner.user = login->user;
        owner.password = login->password;
        // The restore goes into a new database beside the shop's, swapped in by
        // renaming; a login that may not do that restores in place, if the owner agrees.
        QStringList missing;
        try {
            // An empty list means the owner can build a new database beside the current one and
            // swap it in. Otherwise the names listed are shown to the user.
            missing = admin::missingRestorePrivileges(owner);
        } catch (const admin::PasswordNeeded &) {
            why = QStringLiteral("所有者的用户名或密码不正确，请重新输入（不会保存）。");
            continue;
        } catch (const admin::MaintenanceError &e) {
            messages().error(QStringLiteral("数据文件恢复失败，当前数据没有改动。\n%1").arg(e.text()));
            return;
        }
        const bool beside = missing.isEmpty();
        if (!beside
            && !messages().question(QStringLiteral("无法在服务器上另建一个数据库恢复后再换用它：\n%1\n\n"
                                                   "可以改为直接在当前数据库中恢复（在一个事务中完成，恢复期间其他工作站不能保存单据）。"
                                                   "要这样恢复吗？")
                                        .arg(missing.join(u'\n')))) {
            messages().information(QStringLiteral("没有恢复，当前数据没有改动。"));
            return;
        }
        // With other sessions open, an in-place restore is refused outright. A beside restore only
        // asks, because the swap cuts those connections.
        QStringList others;
        try {
            others = admin::otherSessions(main);
        } catch (const DbError &e) {
            messages().error(QStringLiteral("数据文件恢复失败，当前数据没有改动。\n%1").arg(e.text()));
            return;
        }
        if (!others.isEmpty()) {
            if (!beside) {
                messages().error(QStringLiteral("其他工作站正连接着服务器上的数据库，请让它们先退出程序再恢复：\n%1")
                                     .arg(others.join(u'\n')));
                return;
            }
            if (!messages().question(QStringLiteral("以下工作站正连接着服务器上的数据库，恢复时它们的连接会被断开，"
                                                    "正在保存的单据不会保存：\n%1\n\n要继续恢复吗？")
                                         .arg(others.join(u'\n'))))
                return;
        }
        // The automatic dump of the current data goes into the shop folder, with a time stamp in
        // its name.
        const QString safetyTarget = paths().shopFile(QStringLiteral("恢复前自动备份%1.backup").arg(stamp()));
        admin::ServerRestoreResult done;
        // This workstation's own session is ended by the swap like the others': it
        // is closed first and opened again on whichever database then has the name.
        if (beside) main.close();
        try {
            runWithProgress(this, QStringLiteral("正在另存当前的数据并恢复，请稍候……"), [&] {
                done = beside ? admin::restoreServerBeside(owner, chosen, safetyTarget)
                              : admin::restoreServerInPlace(owner, chosen, safetyTarget);
            });
        } catch (const admin::PasswordNeeded &) {
            // Only a beside restore closed the connection, so only that path opens it again before
            // asking once more.
            if (beside) reopenQuietly(main);
            why = QStringLiteral("所有者的用户名或密码不正确，请重新输入（不会保存）。");
            continue;
        } catch (const admin::MaintenanceError &e) {
            if (beside) reopenQuietly(main);
            messages().error(QStringLiteral("数据文件恢复失败，当前数据没有改动。\n%1").arg(e.text()));
            return;
        }
        try {
            // A failed reopen is shown, but the restore already happened, so afterRestore still
            // runs and reports it.
            main.reopen();
        } catch (const DbError &e) {
            messages().error(e.text());
        }
        // keptDatabase is empty when no old database remains on the server, and afterRestore then
        // adds no line about it.
        afterRestore(done.safetyFile, done.keptDatabase);
        return;
    }
}

// Runs after either kind of restore. It upgrades the restored schema, tells other parts of the
// program that stock, sales, warehouses, master data and members changed, then shows the success
// text followed by each upgrade notice as its own message.
void Tshujv_guanli::afterRestore(const QString &safetyCopy, const QString &keptDatabase)
{
    QStringList notices;
    try {
        notices = admin::upgradeRestored(*DM);
    } catch (const DbError &e) {
        // A failed upgrade does not undo the restore. Its text becomes one more notice shown after
        // the success message.
        notices << e.text();
    }
    announceChange(DM->ADOConnection1, ChangeNotices::Stock | ChangeNotices::Sales | ChangeNotices::Warehouses
                                           | ChangeNotices::MasterData | ChangeNotices::Members);
    QString text = QStringLiteral("数据文件恢复成功\n恢复前的数据已另存为：%1").arg(QDir::toNativeSeparators(safetyCopy));
    if (!keptDatabase.isEmpty())
        text += QStringLiteral("\n服务器上恢复前的数据库保留为“%1”").arg(keptDatabase);
    messages().information(text);
    for (const QString &n : notices) messages().information(n);
}
