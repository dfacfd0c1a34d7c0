#include "ui/FileChooser.h"

#include "ui/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

class DialogChooser : public FileChooser {
public:
    QString openFile(const QString &caption, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(), filter);
    }
    QString saveFile(const QString &caption, const QString &suggestedName, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggestedName, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

FileChooser *installed = nullptr;

} // namespace

FileChooser &fileChooser()
{
    static DialogChooser dialogs;
    return installed ? *installed : dialogs;
}

void setFileChooser(FileChooser *chooser) { installed = chooser; }

QString chooseFileToWrite(const QString &caption, const QString &suggestedName, const QString &filter,
                          const QString &suffix)
{
    QString path = fileChooser().saveFile(caption, suggestedName, filter);
    if (path.isEmpty()) return {};
    if (!suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    if (QFileInfo::exists(path)
        && !messages().question(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName())))
        return {};
    return path;
}
