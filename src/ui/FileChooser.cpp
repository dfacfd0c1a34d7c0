/*
 * Asks the user for a file to read or write through a replaceable chooser. By default that is Qt's
 * own file dialog, with a proxy model that rewrites the size and date columns in the program's
 * default locale. fileChooser() returns whatever setFileChooser installed, or else a static
 * dialog-backed chooser. chooseFileToWrite builds on it: it adds a missing suffix and asks before
 * an existing file is replaced.
 */
#include "ui/FileChooser.h"

#include "ui/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include <memory>

namespace {

// Qt's file dialog writes sizes and dates in the system's locale (English under
// LANG=C, "2.21 MiB", "17 Feb 2023"): these columns are shown in the program's.
class LocalColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display text of the size and date columns changes; every other role and column
    // passes through to the source model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // When the source is not a QFileSystemModel, every value passes through unchanged.
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex source = mapToSource(index);
            // Column 1 holds sizes and column 3 modification times in QFileSystemModel's layout; a
            // folder's size cell keeps what the source model shows.
            if (index.column() == 1 && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            if (index.column() == 3) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString chosen(QFileDialog &dialog)
{
    // Only the first selected path counts; value(0) gives "" when nothing is selected, the same as
    // a cancelled dialog.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

class DialogChooser : public FileChooser {
public:
    QString openFile(const QString &caption, const QString &filter) override
    {
        // The dialog is owned here and deleted when the call returns, however it ends.
        std::unique_ptr<QFileDialog> d(newFileDialog(QApplication::activeWindow(), caption, QString(), filter));
        d->setFileMode(QFileDialog::ExistingFile);
        return chosen(*d);
    }
    QString saveFile(const QString &caption, const QString &suggestedName, const QString &filter) override
    {
        std::unique_ptr<QFileDialog> d(newFileDialog(QApplication::activeWindow(), caption, suggestedName, filter));
        d->setAcceptMode(QFileDialog::AcceptSave);
        // The question about replacing is asked by chooseFileToWrite after the suffix is added, so
        // it names the file that is actually written.
        d->setOption(QFileDialog::DontConfirmOverwrite);
        return chosen(*d);
    }
};

// Not owned; nullptr means the static dialog chooser serves.
FileChooser *installed = nullptr;

} // namespace

FileChooser &fileChooser()
{
    // Built on first use and kept for the rest of the run.
    static DialogChooser dialogs;
    return installed ? *installed : dialogs;
}

void setFileChooser(FileChooser *chooser) { installed = chooser; }

QFileDialog *newFileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    auto *d = new QFileDialog(parent, caption, start, filter);
    // Qt's own dialog, never the desktop's: that one speaks the system's language.
    d->setOption(QFileDialog::DontUseNativeDialog);
    // Parented to the dialog, so it is deleted with it.
    d->setProxyModel(new LocalColumns(d));
    return d;
}

QString chooseFileToWrite(const QString &caption, const QString &suggestedName, const QString &filter,
                          const QString &suffix)
{
    QString path = fileChooser().saveFile(caption, suggestedName, filter);
    if (path.isEmpty()) return {};
    // For example, "report" with suffix ".xlsx" becomes "report.xlsx", while "report.csv" already
    // has a suffix and stays as typed.
    if (!suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    // Declining the replacement returns "", the same as cancelling the dialog.
    if (QFileInfo::exists(path)
        && !messages().question(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName())))
        return {};
    return path;
}
