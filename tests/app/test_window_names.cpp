// Every window the program opens by name is one that a subsystem registered: a
// wrong name is a fault found here, not a menu entry that quietly does nothing.
#include "app/Session.h"
#include "shell/Umain.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The names the sources open: windowAs<T>("…"), openWindow("…"), window("…") and
// hasWindow("…"), directly or through a constant of the same file (kEditor).
QMap<QString, QString> namesInSources()
{
    static const QString call = QStringLiteral(R"re((?:windowAs<[\w:]+>|\bopenWindow|\bwindow|\bhasWindow)\(\s*)re");
    const QRegularExpression literal(call + QStringLiteral(R"re(QStringLiteral\("(\w+)"\))re"));
    const QRegularExpression viaConstant(call + QStringLiteral(R"re((k\w+)\s*\))re"));
    QMap<QString, QString> names;   // name -> the file that opens it
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString file = path.mid(path.indexOf(QStringLiteral("/src/")) + 1);
        for (const auto &m : literal.globalMatch(text)) names.insert(m.captured(1), file);
        for (const auto &m : viaConstant.globalMatch(text)) {
            const QRegularExpression definition(QStringLiteral(R"re(\b%1\s*=\s*QStringLiteral\("(\w+)"\))re").arg(m.captured(1)));
            const QRegularExpressionMatch d = definition.match(text);
            // A constant of another file is not seen here; say so rather than skip it.
            names.insert(d.hasMatch() ? d.captured(1) : m.captured(1) + QStringLiteral("（未找到定义）"), file);
        }
    }
    return names;
}

} // namespace

TEST(WindowNames, EveryNameTheProgramOpensIsRegistered)
{
    TestShop shop;
    Harness h;
    QMap<QString, QString> names = namesInSources();
    // The collector reads the sources at all (the checkout alone opens a dozen windows by name).
    ASSERT_GT(names.size(), 10);
    ASSERT_TRUE(names.contains(QStringLiteral("TFshuliang")));

    // What the main window's menu entries and tool buttons open.
    session().CurrentUser = QStringLiteral("admin");
    TFmain main;
    int entries = 0;
    for (QObject *o : main.findChildren<QObject *>()) {
        const QString cls = o->property("qv_window").toString();
        if (cls.isEmpty()) continue;
        ++entries;
        names.insert(cls, QStringLiteral("主窗口 ") + o->objectName());
    }
    ASSERT_GT(entries, 30);

    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        SCOPED_TRACE((it.key() + QStringLiteral(" <- ") + it.value()).toStdString());
        ASSERT_TRUE(hasWindow(it.key()));
        QDialog *w = window(it.key());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), it.key());
    }
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
}

// Asked for by a name nobody registered, the registry says so in Chinese instead of
// handing back nothing in silence.
TEST(WindowNames, AnUnregisteredNameIsToldAsAnError)
{
    Harness h;
    const QString name = QStringLiteral("TFmeiyou_zhege");
    EXPECT_EQ(window(name), nullptr);
    EXPECT_EQ(openWindow(name), -1);
    EXPECT_EQ(windowAs<QDialog>(name), nullptr);
    ASSERT_EQ(h.msgs.errors.size(), 3);
    for (const QString &e : h.msgs.errors) EXPECT_EQ(e, QStringLiteral("程序错误：没有名为“TFmeiyou_zhege”的窗口。"));
    EXPECT_FALSE(hasWindow(name));
}
