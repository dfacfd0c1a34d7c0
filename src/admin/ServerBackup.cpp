#include "admin/ServerBackup.h"

#include "app/ShopFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QVersionNumber>

#include <unistd.h>

namespace admin {

namespace {

struct ToolRun {
    bool ok = false;
    QString output;   // what the tool wrote (errors and messages)
    QByteArray stdoutData;
};

bool authenticationFailed(const QString &text)
{
    const QString t = text.toLower();
    return t.contains(QLatin1String("password authentication failed")) || t.contains(QLatin1String("no password supplied"))
           || t.contains(QLatin1String("fe_sendauth")) || t.contains(QLatin1String("authentication failed"));
}

ToolRun runTool(const QString &name, const QStringList &args, const QString &password)
{
    const QString program = findPgTool(name);
    if (program.isEmpty()) throw MaintenanceError(missingPgToolText(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool's messages in a form the program recognises; never a prompt.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(30000)) {
        r.output = QStringLiteral("无法启动 %1：%2").arg(program, p.errorString());
        return r;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    r.stdoutData = p.readAllStandardOutput();
    r.output = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QStringList connectionArgs(const PgParams &p)
{
    return {QStringLiteral("--host=%1").arg(p.host()), QStringLiteral("--port=%1").arg(p.port()),
            QStringLiteral("--username=%1").arg(p.user), QStringLiteral("--no-password")};
}

[[noreturn]] void failed(const QString &what, const ToolRun &r)
{
    if (authenticationFailed(r.output))
        throw PasswordNeeded(QStringLiteral("数据库服务器要求输入密码（或密码不正确）。\n%1").arg(r.output));
    throw MaintenanceError(QStringLiteral("%1\n%2").arg(what, r.output));
}

} // namespace

QString findPgTool(const QString &name)
{
    // A shop may name the client tools to use (say, a newer version for a newer server).
    const QString chosenDir = qEnvironmentVariable("QUENVAR_PG_BINDIR");
    if (!chosenDir.isEmpty()) {
        const QString tool = QDir(chosenDir).filePath(name);
        return QFileInfo(tool).isExecutable() ? tool : QString();
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) return onPath;
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = root.filePath(v + QStringLiteral("/bin/") + name);
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFileInfo(candidate).isExecutable() && (best.isEmpty() || n > bestVersion)) {
            best = candidate;
            bestVersion = n;
        }
    }
    return best;
}

QString missingPgToolText(const QString &name)
{
    return QStringLiteral("找不到 PostgreSQL 的 %1 程序，无法备份或恢复服务器上的数据库。\n"
                          "请在这台电脑上安装 PostgreSQL 客户端（Debian 软件包 postgresql-client）后再试。")
        .arg(name);
}

PgParams connectionParams(Database &main)
{
    const QSqlDatabase h = main.handle();
    PgParams p;
    p.server = QStringLiteral("%1:%2").arg(h.hostName()).arg(h.port() > 0 ? h.port() : 5432);
    p.user = h.userName();
    // The password the workstation logged in with (kf.ini's): a backup asks for
    // one only when the server refuses it.
    p.password = h.password();
    p.database = h.databaseName();
    return p;
}

QStringList dumpTables(const QString &file)
{
    const ToolRun r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, QString());
    if (!r.ok) throw MaintenanceError(QStringLiteral("无法读取备份文件：%1").arg(r.output));
    QStringList tables;
    // TOC lines: "215; 1259 16390 TABLE public 登陆 postgres"
    for (const QString &line : QString::fromUtf8(r.stdoutData).split(u'\n')) {
        if (line.startsWith(u';')) continue;
        const QStringList f = line.simplified().split(u' ');
        const int at = f.indexOf(QStringLiteral("TABLE"));
        if (at > 0 && at + 2 < f.size() && !f[at - 1].endsWith(u';')) tables << f[at + 2];
    }
    return tables;
}

QString checkServerDump(const QString &file)
{
    if (!QFileInfo::exists(file)) return QStringLiteral("文件不存在");
    QStringList tables;
    try {
        tables = dumpTables(file);
    } catch (const MaintenanceError &e) {
        return e.text();
    }
    QStringList missing;
    for (const QString &t : coreShopTables())
        if (!tables.contains(t)) missing << t;
    if (!missing.isEmpty())
        return QStringLiteral("其中没有本系统的数据表（缺少：%1）").arg(missing.join(QStringLiteral("、")));
    return {};
}

QString backupServerDatabase(const PgParams &p, const QString &target)
{
    const QString part = partFile(target);
    QFile::remove(part);
    // The dump is its owner's alone, wherever it is saved: pg_dump writes into the
    // file made here and keeps its mode.
    if (!createOwnerOnlyFile(part))
        throw MaintenanceError(QStringLiteral("无法创建备份文件：%1").arg(QDir::toNativeSeparators(part)));
    ToolRun r;
    try {
        r = runTool(QStringLiteral("pg_dump"),
                    connectionArgs(p) << QStringLiteral("--format=custom") << QStringLiteral("--file=%1").arg(part)
                                      << QStringLiteral("--dbname=%1").arg(p.database),
                    p.password);
    } catch (...) {
        QFile::remove(part);   // no tool: nothing is left behind
        throw;
    }
    if (!r.ok) {
        QFile::remove(part);
        failed(QStringLiteral("数据库备份失败："), r);
    }
    syncFile(part);
    const QString problem = checkServerDump(part);
    if (!problem.isEmpty()) {
        QFile::remove(part);
        throw MaintenanceError(QStringLiteral("备份文件检查没有通过：%1").arg(problem));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString final = freeFileName(target);
        if (::link(QFile::encodeName(part).constData(), QFile::encodeName(final).constData()) == 0) {
            QFile::remove(part);
            syncFile(QFileInfo(final).absolutePath());
            return final;
        }
    }
    QFile::remove(part);
    throw MaintenanceError(QStringLiteral("无法为备份文件命名：%1").arg(QDir::toNativeSeparators(target)));
}

QStringList otherSessions(Database &main)
{
    Query q(main);
    q.exec(QStringLiteral("select coalesce(application_name,'') as app, coalesce(host(client_addr),'') as addr "
                          "from pg_stat_activity where datname=current_database() and pid<>pg_backend_pid() "
                          "and backend_type='client backend' order by pid"));
    QStringList out;
    while (q.next()) {
        const QString app = q.text(QStringLiteral("app")).isEmpty() ? QStringLiteral("（未命名程序）") : q.text(QStringLiteral("app"));
        const QString addr = q.text(QStringLiteral("addr")).isEmpty() ? QStringLiteral("本机") : q.text(QStringLiteral("addr"));
        out << QStringLiteral("%1 (%2)").arg(app, addr);
    }
    return out;
}

void restoreServerDatabase(const PgParams &owner, const QString &file)
{
    const QString problem = checkServerDump(file);
    if (!problem.isEmpty())
        throw MaintenanceError(QStringLiteral("所选文件不是可用的数据备份：%1").arg(problem));
    // One transaction: dropping and recreating every table either all happens or
    // none of it does.
    const ToolRun r = runTool(QStringLiteral("pg_restore"),
                              connectionArgs(owner) << QStringLiteral("--dbname=%1").arg(owner.database)
                                                    << QStringLiteral("--single-transaction") << QStringLiteral("--clean")
                                                    << QStringLiteral("--if-exists") << QStringLiteral("--no-owner") << file,
                              owner.password);
    if (!r.ok) failed(QStringLiteral("数据恢复失败，服务器上的数据没有改动："), r);
}

} // namespace admin
