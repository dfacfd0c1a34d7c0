#pragma once

#include <QString>

class QCoreApplication;

// The shop folder a program works on: the --shop option, else $QUENVAR_SHOP, else
// ~/.local/share/quenvar/shop; absolute. Handles --help with the description.
QString shopFolderFromCommandLine(const QCoreApplication &app, const QString &description);

// Makes the shop folder (and the folders above it) when it is missing; a folder made
// here is its owner's alone (0700): it holds members' personal data, operators'
// password hashes and the SMS account. An existing folder is left as it is. False
// when it cannot be made.
bool makeShopFolder(const QString &dir);

// Creates an empty file that only its owner may read and write (0600), for a copy of
// the shop's data (a backup, a safety copy, a staged restore) to be written into.
// False when a file is already there or it cannot be created.
bool createOwnerOnlyFile(const QString &path);
