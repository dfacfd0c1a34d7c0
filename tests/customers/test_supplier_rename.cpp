/*
 * Checks that renaming a supplier through the supplier list window also rewrites the supplier name
 * on that supplier's stock documents in 出库入库总表, on each database engine from testEngines(). The
 * list dialog's handler picks the first supplier and clicks Button2. That opens the edit dialog,
 * whose handler sets the new name and clicks Button1. Documents of other suppliers must keep their
 * names, and no error message may be shown.
 */
#include "customers/ui/Windows.h"
#include "masterdata/test_organisation_support.h"
#include "ui/PatternWindows.h"
#include "ui/RecordList.h"

#include <QLineEdit>
#include <QTableView>
#include <memory>

namespace {

class SupplierRename : public ::testing::TestWithParam<Engine> {
protected:
    // Each test gets a fresh TestShop on the engine under test. The window registry and open
    // windows are reset before and after, so that no handler or window carries over between tests.
    void SetUp() override
    {
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
        registerCustomersWindows();
        resetWindows();
    }
    void TearDown() override { resetWindows(); }
    std::unique_ptr<TestShop> shop;
    // Holds the modal-dialog handlers (modal) and the collected messages (msgs) that the test
    // drives and checks.
    Harness h;
};

} // namespace

TEST_P(SupplierRename, PurchaseDocumentsFollowTheSuppliersNewName)
{
    Database &db = shop->db();
    Query(db).exec(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('海风服饰',0)"));
    Query(db).exec(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('远山制衣',0)"));
    Query(db).exec(QStringLiteral("insert into 出库入库总表 (单据编号,单据类型,供货商) values ('JH2026121201','采购入库','海风服饰')"));
    Query(db).exec(QStringLiteral("insert into 出库入库总表 (单据编号,单据类型,供货商) values ('TH2026121201','采购退货','远山制衣')"));
    // Dialogs open modally, so every action happens inside handlers registered before openWindow.
    // The edit dialog's handler must be registered before Button2 is clicked, because that click
    // opens the dialog.
    h.modal.on(QStringLiteral("TFgonghuoshang_list"), [&](QDialog &w) {
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEh1"));
        auto *list = qobject_cast<RecordList *>(grid->model());
        ASSERT_NE(list, nullptr);
        // The assertion on the current name guards the rest of the test: row 0 must be 海风服饰, or
        // the wrong supplier would be renamed.
        list->setCurrentRow(0);
        ASSERT_EQ(list->current(QStringLiteral("供货商名称")).toString(), QStringLiteral("海风服饰"));
        h.modal.on(QStringLiteral("TFgonghuoshang_add"), [](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("海风服饰有限公司"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
    });
    openWindow(QStringLiteral("TFgonghuoshang_list"));
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    // Only the purchase document of the renamed supplier changes. The return document of 远山制衣
    // keeps its supplier, which shows the rename matched on the old name.
    EXPECT_EQ(rows(db, QStringLiteral("select 单据编号, 供货商 from 出库入库总表 order by id")),
              QStringList({QStringLiteral("JH2026121201|海风服饰有限公司"), QStringLiteral("TH2026121201|远山制衣")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierRename, ::testing::ValuesIn(testEngines()), EngineParamName());
