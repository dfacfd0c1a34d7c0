#include "StockOutFixture.h"
#include "app/Session.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace outfixture;

namespace {

class DocumentWindows : public ::testing::TestWithParam<Engine> {};

} // namespace

// The query page every stock document window shows: Enter in a date field runs the
// query and never reaches the window; a period that ends before it begins is
// refused; the documents' footer sums under the document's own titles.
TEST_P(DocumentWindows, TheQueryPageRunsOnEnterRefusesAReversedPeriodAndSumsUnderTheKindsTitles)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    GoodsShop g(shop.db());
    session().CurrentUser = QStringLiteral("admin");
    session().CurrentBranch = QStringLiteral("总部");
    session().RightsGroup3 = QStringLiteral("11111111");
    Harness h;
    struct Case {
        const char *window;
        QString footer;   // DBGridEh4Footer after a query of an empty period
    };
    const std::vector<Case> cases = {
        {"TFcaigou_jinhuo", QStringLiteral("应付货款合计：0    实付货款合计：0")},
        {"TFcaigou_tuihuo", QStringLiteral("应付货款合计：0    实付货款合计：0")},
        {"TFshangpin_pifa", QStringLiteral("应付货款合计：0    实付货款合计：0")},
        {"TFkucun_diaobo", QStringLiteral("共0张调拨单")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        h.msgs.clear();
        h.modal.on(QString::fromLatin1(c.window), [&](QDialog &w) {
            child<QTabWidget>(&w, QStringLiteral("PageControl1"))->setCurrentIndex(1);
            auto *from = child<QDateEdit>(&w, QStringLiteral("dp2"));
            auto *to = child<QDateEdit>(&w, QStringLiteral("dp3"));
            auto *footer = child<QLabel>(&w, QStringLiteral("DBGridEh4Footer"));
            ASSERT_TRUE(from && to && footer);
            EXPECT_EQ(footer->text(), QString());

            from->setDate(to->date().addDays(1));
            ASSERT_TRUE(focusOn(to));
            QTest::keyClick(to, Qt::Key_Return);
            EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("开始日期不能晚于结束日期")});
            EXPECT_EQ(footer->text(), QString());
            EXPECT_TRUE(w.isVisible());

            h.msgs.clear();
            from->setDate(to->date().addDays(-30));
            QTest::keyClick(to, Qt::Key_Return);
            EXPECT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();
            EXPECT_EQ(footer->text(), c.footer);
            EXPECT_TRUE(w.isVisible());
            // Nothing entered: Escape closes without a question.
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_TRUE(h.msgs.questions.isEmpty());
            EXPECT_FALSE(w.isVisible());
        });
        openWindow(QString::fromLatin1(c.window));
        EXPECT_TRUE(h.modal.opened.contains(QString::fromLatin1(c.window)));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
