/*
 * Runs admin::repairOldStockRows behind a window-modal progress dialog with no cancel button,
 * whose range is the number of repair statements.
 */
#include "admin/ui/Ulaoshujv_shengji.h"

#include "admin/Maintenance.h"
#include "app/Udm.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

void runOldDataUpgrade(QWidget *parent)
{
    if (!DM) return;
    QProgressDialog progress(QStringLiteral("正在升级老数据，请稍候……"), QString(), 0,
                             int(admin::oldDataRepairStatements().size()), parent);
    progress.setObjectName(QStringLiteral("OldDataProgress"));
    progress.setWindowTitle(QStringLiteral("老数据升级"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QCoreApplication::processEvents();
    try {
        // Each step moves the bar and processes events so the dialog repaints while the repair
        // runs.
        admin::repairOldStockRows(DM->ADOConnection1, [&](int done, int) {
            progress.setValue(done);
            QCoreApplication::processEvents();
        });
    } catch (const DbError &e) {
        progress.close();
        messages().error(QStringLiteral("升级失败，数据没有改动。错误提示：%1").arg(e.text()));
        return;
    }
    progress.close();
    messages().information(QStringLiteral("升级完毕"));
}
