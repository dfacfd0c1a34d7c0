#include "app/Session.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QDate>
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
    ASSERT_TRUE(installQtTranslations());
    session().ProgramTitle = QStringLiteral("Quenvar店铺收银管理系统");
    std::unique_ptr<QMessageBox> box(newQuestionBox(QStringLiteral("确实要删除吗？")));
    ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
    EXPECT_EQ(box->windowTitle(), session().ProgramTitle);
    EXPECT_EQ(box->text(), QStringLiteral("确实要删除吗？"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

// Chinese whatever the system's locale: the default locale names months and days
// and sizes in Chinese, and a question box is wide enough for its caption.
TEST(QtTranslations, ChineseDefaultLocaleAndBoxesWideEnoughForTheirCaption)
{
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(installQtTranslations());
    const QLocale l;
    EXPECT_EQ(l.language(), QLocale::Chinese);
    EXPECT_EQ(l.monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(l.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(l.formattedDataSize(512), QStringLiteral("512 字节"));
    EXPECT_EQ(l.toString(QDate(2026, 12, 1), QLocale::ShortFormat), QStringLiteral("2026/12/1"));

    session().ProgramTitle = QStringLiteral("Quenvar店铺收银管理系统");
    std::unique_ptr<QMessageBox> box(newQuestionBox(QStringLiteral("好")));
    box->show();
    const int caption = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(session().ProgramTitle);
    EXPECT_GT(box->width(), caption + 100);
}
