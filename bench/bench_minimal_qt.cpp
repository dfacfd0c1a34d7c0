// The start-up comparison: a minimal Qt Widgets program that does what the
// program's start-up must do at the least. It opens the shop's database with Qt
// SQL (QSQLITE on data.mdb, or QPSQL on the server named by the arguments), reads
// the rows start-up and the login read, and shows a login dialog (a combo box, a
// password field, two buttons). Once the dialog is on screen it prints
// "login-window-ms <n>" (from process start, as the program does) and ends.
//
//   bench_minimal_qt --sqlite data.mdb
//   bench_minimal_qt --pg HOST PORT USER PASSWORD DATABASE
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

qint64 msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    timespec now{};
    if (stat.open(QIODevice::ReadOnly) && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 19) {
            const double startSec = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
            return qint64((double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSec) * 1000.0);
        }
    }
    return -1;
}

class Login : public QDialog {
public:
    QComboBox *users = new QComboBox(this);
protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            std::printf("login-window-ms %lld\n", static_cast<long long>(msSinceProcessStart()));
            std::fflush(stdout);
            reject();
        });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    QSqlDatabase db;
    if (a.value(1) == u"--pg") {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setHostName(a.value(2));
        db.setPort(a.value(3).toInt());
        db.setUserName(a.value(4));
        db.setPassword(a.value(5));
        db.setDatabaseName(a.value(6));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(a.value(2));
    }
    if (!db.open()) return 1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select * from 版本号"));
    while (q.next()) {}
    Login login;
    login.setWindowTitle(QStringLiteral("登录"));
    q.exec(QStringLiteral("select 用户 from 登陆 order by id"));
    while (q.next()) login.users->addItem(q.value(0).toString());
    auto *form = new QFormLayout(&login);
    form->addRow(QStringLiteral("用户名："), login.users);
    auto *password = new QLineEdit(&login);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("密码："), password);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("确定"), &login));
    buttons->addWidget(new QPushButton(QStringLiteral("取消"), &login));
    form->addRow(buttons);
    login.exec();
    return 0;
}
