/*
 * Writes a text map of a window's visible, named widgets to a file when the environment variable
 * VT_WIDGET_MAP names a folder. There is one line per widget and one per visible row of its item
 * views. Each line holds the name, the global x, y, width and height, and the text, separated by
 * tabs. install starts a timer on the window that calls describe every 100 ms and saves the result
 * as the given name plus ".map" whenever it has changed.
 */
#include "platform/teacher/WidgetMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

constexpr int kEveryMs = 100;

// Tabs and line breaks would break the line format, so tabs become spaces and each break becomes "
// | "; a CR LF pair is replaced before a lone LF so it yields one separator, not two.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    text.replace(QChar::ParagraphSeparator, QStringLiteral(" | "));
    return text;
}

// Only buttons, line edits, plain text panes and combo boxes give a text; any other widget gets an
// empty last field.
QString textOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text();
    if (const auto* pane = qobject_cast<const QPlainTextEdit*>(widget))
        return pane->toPlainText();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    return {};
}

QString line(const QString& name, const QRect& on, const QString& text) {
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
        .arg(name)
        .arg(on.x())
        .arg(on.y())
        .arg(on.width())
        .arg(on.height())
        .arg(oneLine(text));
}

// The rows of a list or table that show, each across its columns.
QString rowsOf(const QAbstractItemView* view) {
    QString out;
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return out;
    const QWidget* viewport = view->viewport();
    const QRect shown = viewport->rect();
    // Each row's rect is the union of its cells' rects, clipped to the viewport, and a row
    // scrolled out of sight is skipped. A cell with no display text uses its tooltip, and the row
    // is named after the view and its model row, as in "classTable/3".
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        QRect rect;
        QStringList texts;
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            rect |= view->visualRect(index);
            QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                text = index.data(Qt::ToolTipRole).toString();
            texts << text;
        }
        rect &= shown;
        if (rect.isEmpty())
            continue;
        out += line(view->objectName() + QLatin1Char('/') + QString::number(row),
                    QRect(viewport->mapToGlobal(rect.topLeft()), rect.size()),
                    texts.join(QStringLiteral(" | ")));
    }
    return out;
}

} // namespace

std::string WidgetMap::describe(const QWidget& window) {
    QString out;
    // findChildren reaches every descendant, not only the direct children.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // The toolkit names the parts of its own controls; those are not ours.
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || !widget->isVisible())
            continue;
        out += line(name, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()), textOf(widget));
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
            out += rowsOf(view);
    }
    return out.toStdString();
}

void WidgetMap::install(QWidget* window, const char* name) {
    const QString folder = qEnvironmentVariable("VT_WIDGET_MAP");
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".map"));
    // The timer and the connection belong to the window and end with it.
    auto* timer = new QTimer(window);
    QObject::connect(
        timer, &QTimer::timeout, window, [window, path, written = std::string()]() mutable {
            const std::string map = describe(*window);
            if (map == written)
                return;
            // QSaveFile writes to a temporary file and replaces the target on commit, so a reader
            // sees a whole map. `written` moves on only after a commit, so a failed write is tried
            // again on the next tick.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) &&
                file.write(map.data(), qint64(map.size())) == qint64(map.size()) && file.commit())
                written = map;
        });
    timer->start(kEveryMs);
}

} // namespace platform
