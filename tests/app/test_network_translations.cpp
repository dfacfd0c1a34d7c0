/*
 * Checks that once installQtTranslations has run, Qt's standard dialogs, the default locale and
 * the calendar and file widgets show Chinese text, even when the default locale starts out as C.
 * The message service's question box and the program's file dialog are built through
 * newQuestionBox and newFileDialog, so they are checked along with plain Qt widgets. Every test
 * installs the translations first and only then builds widgets.
 */
#include "app/Session.h"
#include "ui/FileChooser.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QAbstractProxyModel>
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QLocale>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// With Qt's own translations loaded, the question box the message service shows
// (and every standard button) reads Chinese.
TEST(QtTranslations, QuestionBoxButtonsReadChinese)
{
    // Every check below depends on the translations being installed first; a false return stops
    // the test instead of reporting each English text one by one.
    ASSERT_TRUE(installQtTranslations());
    // The box takes its window title from session().ProgramTitle, so the title is set before the
    // box is made and compared afterwards.
    session().ProgramTitle = QStringLiteral("Quenvar店铺收银管理系统");
    std::unique_ptr<QMessageBox> box(newQuestionBox(QStringLiteral("确实要删除吗？")));
    ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    // Cancel is the default button, so pressing Enter on a deletion question declines it rather
    // than confirming it.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
    EXPECT_EQ(box->windowTitle(), session().ProgramTitle);
    EXPECT_EQ(box->text(), QStringLiteral("确实要删除吗？"));

    // A plain QDialogButtonBox, made without the message service, shows that the translation
    // reaches Qt's own standard buttons too.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

// Chinese whatever the system's locale: the default locale names months and days
// and sizes in Chinese, and a question box is wide enough for its caption.
TEST(QtTranslations, ChineseDefaultLocaleAndBoxesWideEnoughForTheirCaption)
{
    // Resetting the default locale to C first proves that installQtTranslations itself switches
    // the default to Chinese, whatever the system set.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(installQtTranslations());
    const QLocale l;
    EXPECT_EQ(l.language(), QLocale::Chinese);
    EXPECT_EQ(l.monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(l.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    // 512 is below one kilobyte, so the size is printed in bytes with the Chinese unit.
    EXPECT_EQ(l.formattedDataSize(512), QStringLiteral("512 字节"));
    // The Chinese short date is year/month/day without leading zeros: 1 December 2026 reads
    // 2026/12/1.
    EXPECT_EQ(l.toString(QDate(2026, 12, 1), QLocale::ShortFormat), QStringLiteral("2026/12/1"));

    session().ProgramTitle = QStringLiteral("Quenvar店铺收银管理系统");
    std::unique_ptr<QMessageBox> box(newQuestionBox(QStringLiteral("好")));
    // The box is shown so that its width is the laid-out one.
    box->show();
    // The caption is measured in the font Qt uses for sub-window title bars, and the box must be
    // more than 100 pixels wider than that text.
    const int caption = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(session().ProgramTitle);
    EXPECT_GT(box->width(), caption + 100);
}

// The program's file dialog: Qt's own, its folder type, sizes and dates Chinese.
TEST(QtTranslations, TheFileDialogNamesFoldersSizesAndDatesInChinese)
{
    ASSERT_TRUE(installQtTranslations());
    QTemporaryDir dir;
    // One folder and one file give exactly two rows under the root, which the wait below counts
    // on.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    QFile f(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3 × 1024 × 1024 bytes is 3 MiB, which the size column shows as "3.00 MB".
    f.write(QByteArray(3 * 1024 * 1024, 'x'));
    f.close();
    std::unique_ptr<QFileDialog> d(newFileDialog(nullptr, QStringLiteral("打开"), dir.path(), QString()));
    // Only Qt's own dialog has the proxy model and the translated texts checked here, so
    // newFileDialog must not use the platform's dialog.
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    QAbstractItemModel *m = d->proxyModel();
    ASSERT_NE(m, nullptr);
    auto *files = qobject_cast<QFileSystemModel *>(d->proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    // The rows are read from the proxy model, so the folder's source index is mapped through it
    // first.
    const QModelIndex root = d->proxyModel()->mapFromSource(files->index(dir.path()));
    // QFileSystemModel lists a folder in the background, so the test waits up to five seconds for
    // both entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->rowCount(root) == 2; }, 5000));
    QMap<QString, QStringList> rows;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) rows[m->index(r, 0, root).data().toString()] << m->index(r, c, root).data().toString();
    EXPECT_EQ(rows.value(QStringLiteral("备份")).value(2), QStringLiteral("文件夹"));
    EXPECT_EQ(rows.value(QStringLiteral("a.bin")).value(1), QStringLiteral("3.00 MB"));
    const QDateTime modified = QFileInfo(f).lastModified();
    // The expected date uses a Chinese (China) locale's short format, so the dialog must format
    // dates the same way.
    EXPECT_EQ(rows.value(QStringLiteral("a.bin")).value(3), QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
}

// What the cashier sees under a system locale of C (LANG=C.UTF-8): the calendar a
// date field pops up names the month and the week days in Chinese, and the file
// dialog's own labels and buttons are Chinese too. Each is drawn to a picture
// (QV_SNAPSHOT_DIR, when set, keeps them to look at).
TEST(QtTranslations, TheDatePopupAndTheFileDialogReadChineseOnScreen)
{
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(installQtTranslations());
    QTemporaryDir tmp;
    // Pictures go to QV_SNAPSHOT_DIR when it is set, otherwise into the temporary folder that is
    // removed at the end.
    const QString pictures = qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR") ? qEnvironmentVariable("QV_SNAPSHOT_DIR") : tmp.path();

    QDateEdit date(QDate(2026, 12, 12));
    date.setCalendarPopup(true);
    date.resize(160, 30);
    date.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&date));
    // A click 8 pixels in from the right edge, at half height, lands on the drop-down arrow and
    // opens the calendar popup.
    QTest::mouseClick(&date, Qt::LeftButton, Qt::NoModifier, QPoint(date.width() - 8, date.height() / 2));   // the arrow
    QCalendarWidget *calendar = date.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, 2000));
    // The calendar's inner widgets are found by Qt's own object names; if Qt renamed them, these
    // ASSERTs would fail before any text is checked.
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    // Row 0 of the calendar view's model is the weekday header, and every column's text is
    // collected.
    for (int c = 0; c < days->model()->columnCount(); ++c) header << days->model()->index(0, c).data().toString();
    EXPECT_TRUE(header.contains(QStringLiteral("周一"))) << header.join(u' ').toStdString();
    // Checking that "Mon" is absent catches a header that mixes Chinese and English day names.
    EXPECT_FALSE(header.contains(QStringLiteral("Mon"))) << header.join(u' ').toStdString();
    EXPECT_TRUE(calendar->window()->grab().save(QDir(pictures).filePath(QStringLiteral("date-popup.png"))));
    date.calendarWidget()->window()->hide();

    std::unique_ptr<QFileDialog> d(newFileDialog(nullptr, QStringLiteral("打开"), tmp.path(), QString()));
    d->show();
    QStringList shown;
    // Only visible labels with text count. A button without text adds its tooltip instead, because
    // icon-only tool buttons carry their words there.
    for (const QLabel *l : d->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty()) shown << l->text();
    for (const QAbstractButton *b : d->findChildren<QAbstractButton *>())
        if (b->isVisible()) shown << (b->text().isEmpty() ? b->toolTip() : b->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("取消"))) << shown.join(u'|').toStdString();
    // Each English phrase is searched case-insensitively in all the collected texts, so any
    // untranslated label, button or tooltip fails.
    for (const char *english : {"Look in", "File name", "Files of type", "Cancel", "Open", "Back", "Detail View", "List View"})
        EXPECT_FALSE(shown.join(u'|').contains(QString::fromLatin1(english), Qt::CaseInsensitive))
            << english << ": " << shown.join(u'|').toStdString();
    EXPECT_TRUE(d->grab().save(QDir(pictures).filePath(QStringLiteral("file-dialog.png"))));
}
