#include "ui/Messages.h"

#include "app/Session.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTranslator>

#include <memory>

namespace {

// A message box is laid out for its text only, so a short text ("已保存") made the
// window so narrow that the window manager cut its caption, the program title.
// The box is made at least as wide as the caption with room for the title bar's
// icon and buttons.
void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid) return;
    const int wanted = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle()) + 160;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, session().ProgramTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    fitCaption(box);
    box.exec();
}

class BoxMessages : public MessageService {
public:
    void information(const QString &text) override { showBox(QMessageBox::Information, text); }
    void error(const QString &text) override { showBox(QMessageBox::Critical, text); }
    bool question(const QString &text) override
    {
        std::unique_ptr<QMessageBox> box(newQuestionBox(text, QApplication::activeWindow()));
        return box->exec() == QMessageBox::Ok;
    }
    bool confirm(const QString &text) override
    {
        std::unique_ptr<QMessageBox> box(newQuestionBox(text, QApplication::activeWindow(), true));
        return box->exec() == QMessageBox::Ok;
    }
};

BoxMessages g_boxes;
MessageService *g_service = nullptr;

} // namespace

MessageService &messages() { return g_service ? *g_service : g_boxes; }

void setMessageService(MessageService *service) { g_service = service; }

bool DeleteConfirmation() { return messages().question(QStringLiteral("确实要删除吗？")); }

QMessageBox *newQuestionBox(const QString &text, QWidget *parent, bool okDefault)
{
    auto *box = new QMessageBox(QMessageBox::Question, session().ProgramTitle, text,
                                QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setDefaultButton(okDefault ? QMessageBox::Ok : QMessageBox::Cancel);
    fitCaption(*box);
    return box;
}

namespace {

// Texts of Qt's that its Chinese translation lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("文件夹")}, {"File Folder", QStringLiteral("文件夹")},
            {"Drive", QStringLiteral("驱动器")},  {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")},
        };
        return texts.value(QByteArray(source));
    }
};

} // namespace

bool installQtTranslations()
{
    // Whatever the system's locale (LANG=C.UTF-8 on many machines), the program
    // is Chinese: calendars, month and day names, size units, number formats and
    // the file types the file dialog names all follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The application keeps the translators for the rest of the run.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    auto *t = new QTranslator(QCoreApplication::instance());
    if (t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) && QCoreApplication::installTranslator(t))
        return true;
    delete t;
    return false;
}
