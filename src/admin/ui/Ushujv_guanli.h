#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Backup and restore of the shop's data: the SQLite file in single-user mode, the
// server database (pg_dump/pg_restore) in network mode. The main window enables
// only the button of the entry that opened it.
class Tshujv_guanli : public QDialog {
    Q_OBJECT
public:
    explicit Tshujv_guanli(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QLabel *Label2;
    QPushButton *Button1, *Button2, *Button3;

    // A login for a task on the server: the password of the connection's login
    // (user given, fixed) or the owner's login (user asked too). Nothing is kept.
    struct Login {
        QString user;
        QString password;
    };
    using LoginPrompt = std::function<std::optional<Login>(const QString &why, const QString &user, bool askUser)>;
    // Replaces the prompt (tests); an empty function restores the dialog.
    static void setLoginPrompt(LoginPrompt prompt);

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void backupFile();
    void backupServer();
    void restoreFile(const QString &chosen);
    void restoreServer(const QString &chosen);
    void afterRestore(const QString &safetyCopy, const QString &keptDatabase = QString());
};
