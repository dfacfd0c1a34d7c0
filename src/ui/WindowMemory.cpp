/*
 * Keeps dialog sizes and grid column widths between runs in an INI file in the shop folder. That
 * file is reached through settings(), which reopens it whenever the folder changes. An
 * application-wide event filter restores a named dialog's size when the program shows it, and
 * stores it (syncing the file) when the dialog is hidden. Grids passed to rememberColumnWidths get
 * their stored widths once, then save every later resize under a key built from the window's and
 * the grid's object names.
 */
#include "ui/WindowMemory.h"

#include "app/Session.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTableView>

#include <memory>

namespace {

QSettings &settings()
{
    // Reopened when the shop folder changes (tests open many shops in one run).
    static std::unique_ptr<QSettings> s;
    static QString folder;
    if (!s || folder != paths().shopDir) {
        folder = paths().shopDir;
        s = std::make_unique<QSettings>(paths().shopFile(QStringLiteral("窗口布局.ini")), QSettings::IniFormat);
    }
    return *s;
}

bool remembered(const QWidget *w)
{
    const QString name = w->objectName();
    // Only top-level named dialogs count. Names starting with qt_ are skipped, so a size key is
    // never built from an empty or Qt-internal name.
    return w->isWindow() && qobject_cast<const QDialog *>(w) && !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

class SizeWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Spontaneous events come from the window system, such as minimising or restoring,
            // rather than from the program showing or hiding the dialog, so they neither restore
            // nor store a size.
            if (remembered(w) && !event->spontaneous()) {
                const QString key = w->objectName() + QStringLiteral("/size");
                if (type == QEvent::Show) {
                    const QSize size = settings().value(key).toSize();
                    if (size.isValid()) {
                        const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                        const QSize room = screen ? screen->availableGeometry().size() : size;
                        // The stored size is first capped to the screen's free area, then raised
                        // to the minimum size hint. For example, 1600x900 stored and shown on a
                        // screen with 1366x728 free becomes 1366x728.
                        w->resize(size.boundedTo(room).expandedTo(w->minimumSizeHint()));
                    }
                } else {
                    settings().setValue(key, w->size());
                    settings().sync();   // column widths too: on disk whenever a window closes
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QString gridKey(const QTableView *view)
{
    const QWidget *top = view->window();
    return (top ? top->objectName() : QString()) + u'/' + view->objectName() + QStringLiteral("/columns");
}

QString columnName(const QTableView *view, int logical)
{
    return view->model() ? view->model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

} // namespace

void rememberWindowSizes()
{
    static QPointer<SizeWatcher> watcher;
    if (watcher || !qApp) return;
    watcher = new SizeWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void rememberColumnWidths(QTableView *view)
{
    // The qv_widths property marks a grid that is already handled, so a second call neither
    // reapplies widths nor connects a second resize handler.
    if (!view || view->objectName().isEmpty() || view->property("qv_widths").toBool()) return;
    view->setProperty("qv_widths", true);
    QHeaderView *h = view->horizontalHeader();
    const QVariantMap widths = settings().value(gridKey(view)).toMap();
    // Widths are stored by header title, and the last visual column is not resized when it
    // stretches, since its width follows the grid's edge.
    const int last = h->logicalIndex(h->count() - 1);
    for (int c = 0; c < h->count(); ++c) {
        const QVariant w = widths.value(columnName(view, c));
        if (w.isValid() && w.toInt() > 0 && !(h->stretchLastSection() && c == last)) h->resizeSection(c, w.toInt());
    }
    QObject::connect(h, &QHeaderView::sectionResized, view, [view](int logical, int, int size) {
        // Hidden columns and a section stretched to the grid's edge say nothing of the user.
        if (size <= 0 || view->isColumnHidden(logical)) return;
        const QString key = gridKey(view);
        QVariantMap widths = settings().value(key).toMap();
        widths.insert(columnName(view, logical), size);
        settings().setValue(key, widths);
    });
}
