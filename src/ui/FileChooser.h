#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The one way the program asks the user for a file to read or write. Tests
// install their own chooser to hand over a path without a real dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // A file to read; "" when the user cancels.
    virtual QString openFile(const QString &caption, const QString &filter) = 0;
    // A file to write; "" when the user cancels. The dialog does not ask about an
    // existing file: callers ask with confirmOverwrite().
    virtual QString saveFile(const QString &caption, const QString &suggestedName, const QString &filter) = 0;
};

FileChooser &fileChooser();
// Installs a chooser (nullptr restores the file dialogs). Not owned.
void setFileChooser(FileChooser *chooser);

// The file dialog the program shows: Qt's own (Chinese whatever the desktop's
// language), sizes and dates in the program's locale, starting at start (a folder
// or a file to select). The caller owns it.
QFileDialog *newFileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter);

// Asks a file to write (adding suffix, e.g. ".xlsx", when the name has none) and,
// when that file exists, whether to replace it; "" when the user declines either.
QString chooseFileToWrite(const QString &caption, const QString &suggestedName, const QString &filter,
                          const QString &suffix);
