/*
 * Builds the progress window's widgets from one ClassProgress value, which Impl owns for the
 * window's life, and keeps the table, the chart and the word lists in step. The constructor makes
 * the frame and calls build. Build fills the table before it turns sorting on, fills the class
 * words, and wires the buttons and the table's selection to Impl's handlers. A selection change
 * reads the child's index from the name cell and hands it to showChild, which points the chart at
 * that child and refills the child's word list. The destructor detaches and hides the frame and
 * leaves its deletion to the event loop.
 */
#include "platform/teacher/ProgressWindow.h"

#include "platform/teacher/ProgressChart.h"
#include "platform/teacher/TeacherFrame.h"
#include "platform/teacher/WidgetMap.h"
#include "platform/window/OwnerWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

// Item data roles: the sort key of every Cell, and, on the name cell only, the child's index in
// progress.children, which stays right after the rows are sorted.
constexpr int kSortIndex = Qt::UserRole;
constexpr int kChildIndex = Qt::UserRole + 1;
// Must match the eleven header labels set in build and the columns that fillTable writes.
constexpr int kColumnCount = 11;
// How many of the class's words the window lists; the rest matter less than these.
constexpr int kMostClassWords = 50;

// A table cell that sorts by a number of its own: a missing value sorts below every number.
// Names sort by their place in the class's list, which is sorted as the sign-in list sorts.
class Cell : public QTableWidgetItem {
  public:
    // The cells can be selected but not edited, whatever the table's edit triggers say.
    Cell(const QString& text, double key) : QTableWidgetItem(text) {
        setData(kSortIndex, key);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // Equal values keep the order the rows had.
    bool operator<(const QTableWidgetItem& other) const override {
        // Compares the stored keys, not the texts, so "9 %" sorts below "80 %".
        return data(kSortIndex).toDouble() < other.data(kSortIndex).toDouble();
    }
};

// Minus infinity puts an empty cell below any number, so in ascending order the blanks come first.
constexpr double kNoValue = -std::numeric_limits<double>::infinity();

// The shown text and the sort key are the same number; with sign set, 5 shows as "+5", 0 as "0"
// and -3 as "-3", the minus coming from the number itself.
Cell* numberCell(const std::optional<int32_t>& value, const char* suffix, bool sign) {
    if (!value)
        return new Cell(QString(), kNoValue);
    QString text = QString::number(*value) + QString::fromLatin1(suffix);
    if (sign && *value > 0)
        text.prepend(QLatin1Char('+'));
    auto* cell = new Cell(text, *value);
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

// The lessons tested, "1-3, 5", sort by the first of them; none sorts below every lesson.
Cell* testedCell(const QString& tested) {
    // Only the leading digits are read: "1-3, 5" gives 1 and "12, 14" gives 12, while a text that
    // does not start with a digit gives 0.
    double first = 0;
    for (const QChar c : tested) {
        if (!c.isDigit())
            break;
        first = first * 10 + c.digitValue();
    }
    return new Cell(tested, tested.isEmpty() ? kNoValue : first);
}

// The chart of one child; hovering a point names its test.
class ChartView : public QWidget {
  public:
    ChartView() {
        setMinimumSize(320, 220);
        // Every paint fills the whole rect with white first, so nothing needs to be drawn beneath
        // it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Holds a pointer into the window's ClassProgress, which must outlive it unless null is passed
    // first; it repaints at once.
    void setChild(const ChildProgress* child) {
        child_ = child;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (child_ != nullptr)
            paintChart(painter, chartArea(), *child_, false);
    }
    bool event(QEvent* event) override {
        // Answers tooltip events itself and returns true, so the base class shows no other tip; an
        // empty tip hides any tip already shown.
        if (event->type() == QEvent::ToolTip && child_ != nullptr) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = tipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(event);
    }

  private:
    QRectF chartArea() const { return QRectF(rect()).adjusted(8, 8, -8, -8); }
    QString tipAt(const QPoint& at) const {
        // The chart is laid out again rather than keeping the painted positions: a one-pixel image
        // gives a painter with the widget's font, and the same child and area are used as in
        // paintEvent.
        QPainter painter; // a font for the layout: the widget's own
        QImage probe(1, 1, QImage::Format_RGB32);
        painter.begin(&probe);
        painter.setFont(font());
        const ChartLayout layout = layoutChart(*child_, chartArea(), painter);
        painter.end();
        // Walks the points from the last back, so where two points both lie within 6 pixels the
        // later one names the test; the i-th laid-out point is read as the child's i-th point.
        for (size_t i = layout.points.size(); i-- > 0;) {
            const QPointF d = layout.points[i] - QPointF(at);
            if (std::hypot(d.x(), d.y()) <= 6) {
                const ProgressPoint& point = child_->points[i];
                // The percentage is rounded to a whole number, so 79.6 shows as 80.
                return QStringLiteral("%1, %2: %3 %")
                    .arg(textOf(point.listName), textOf(point.whenText))
                    .arg(std::lround(point.percent));
            }
        }
        return QString();
    }

    // A pointer into ProgressWindow::Impl::progress; while it is null the view is an empty white
    // area with no tips.
    const ChildProgress* child_ = nullptr;
};

// A list of words with two more columns, each as wide as its texts.
QTreeWidget* wordList(const QString& name, const QString& second, const QString& third) {
    // Each column is sized to its widest text, and there is no expander, as the items form a flat
    // list.
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setHeaderLabels({QStringLiteral("Word"), second, third});
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

// The newest test on a teacher's list, "Week 12: 80 %", sorted by its percentage; the tooltip
// says how many there were.
Cell* listCell(const ChildProgress& child) {
    // With no list test the cell is empty and sorts with the missing values; otherwise the key is
    // the newest percentage alone, so the count in the tooltip does not affect the order.
    if (!child.lastListPercent)
        return new Cell(QString(), kNoValue);
    auto* cell = new Cell(
        QStringLiteral("%1: %2 %").arg(textOf(child.lastListName)).arg(*child.lastListPercent),
        *child.lastListPercent);
    cell->setToolTip(child.listTestsTaken == 1
                         ? QStringLiteral("1 test on a class list; the newest shown")
                         : QStringLiteral("%1 tests on class lists; the newest shown")
                               .arg(child.listTestsTaken));
    return cell;
}

// The newest retest of missed words, "Lesson 3: 100 %"; the tooltip says how many there were.
Cell* retestCell(const ChildProgress& child) {
    if (!child.lastRetestPercent)
        return new Cell(QString(), kNoValue);
    auto* cell = new Cell(
        QStringLiteral("%1: %2 %").arg(textOf(child.lastRetestName)).arg(*child.lastRetestPercent),
        *child.lastRetestPercent);
    cell->setToolTip(
        QStringLiteral("%1 retest(s) of missed words; the newest shown").arg(child.retestsTaken));
    return cell;
}

// Practice rounds, "2 rounds, 6 of 7 right", sorted by the number of rounds.
Cell* practiceCell(const ChildProgress& child) {
    // With no practice round the cell is empty; otherwise 1 round with 3 of 4 right, for example,
    // shows "1 round, 3 of 4 right" and sorts by 1.
    if (child.practiceRounds == 0)
        return new Cell(QString(), kNoValue);
    auto* cell = new Cell(
        QStringLiteral("%1 %2, %3 of %4 right")
            .arg(child.practiceRounds)
            .arg(child.practiceRounds == 1 ? QStringLiteral("round") : QStringLiteral("rounds"))
            .arg(child.practiceRight)
            .arg(child.practiceAnswered),
        child.practiceRounds);
    cell->setToolTip(QStringLiteral("Practice is kept apart from the tests"));
    return cell;
}

} // namespace

// Everything the window shows and owns; it lives behind impl_, so the `this` captured by the
// handlers stays valid while the ProgressWindow exists.
struct ProgressWindow::Impl {
    // The context of every connection to the frame's controls: they end with this record, even
    // while the frame waits a turn of the loop to be deleted.
    QObject guard;
    // The chart and showChild point into children, and nothing here changes it after build.
    ClassProgress progress;
    std::function<void()> savePdf;
    ModalScope scope;
    // A QPointer, so it reads null once the frame object is gone; the destructor, show and
    // bringToFront all check it.
    QPointer<TeacherFrame> frame;
    QTableWidget* table = nullptr;
    ChartView* chart = nullptr;
    QLabel* childWordsTitle = nullptr;
    QTreeWidget* childWords = nullptr;
    QTreeWidget* classWords = nullptr;
    // The child index last passed to showChild; it is -1 before any selection and while none is
    // selected.
    int selected = -1;

    void build();
    void fillTable();
    void fillClassWords();
    void showChild(int index);
};

void ProgressWindow::Impl::build() {
    frame->setWindowTitle(QStringLiteral("Progress"));

    // The table is parented to the frame at once; the other widgets get their parent when they are
    // added to the splitters and the layout.
    table = new QTableWidget(frame);
    table->setObjectName(QStringLiteral("classTable"));
    table->setColumnCount(kColumnCount);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Child"), QStringLiteral("On the map"), QStringLiteral("Lessons tested"),
         QStringLiteral("Tests"), QStringLiteral("Last test"), QStringLiteral("Pre-test"),
         QStringLiteral("Post-test"), QStringLiteral("Change"), QStringLiteral("Class lists"),
         QStringLiteral("Retests"), QStringLiteral("Practice")});
    table->horizontalHeaderItem(1)->setToolTip(
        QStringLiteral("The lesson the child has reached on the map. Tests do not move a child "
                       "along the map."));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // Filled before sorting is turned on, since with sorting on each setItem could move rows while
    // they are still being filled. The first sort, by column 0, uses the name cells' keys, the row
    // numbers, so the class list's order shows first.
    fillTable();
    table->setSortingEnabled(true);
    table->sortByColumn(0, Qt::AscendingOrder);

    chart = new ChartView;
    chart->setObjectName(QStringLiteral("chart"));

    childWordsTitle = new QLabel;
    childWords = wordList(QStringLiteral("childWords"), QStringLiteral("Wrong"),
                          QStringLiteral("Last typed"));
    classWords =
        wordList(QStringLiteral("classWords"), QStringLiteral("Children"), QStringLiteral("Wrong"));
    fillClassWords();

    auto* words = new QWidget;
    auto* wordsLayout = new QVBoxLayout(words);
    wordsLayout->setContentsMargins(0, 0, 0, 0);
    wordsLayout->addWidget(childWordsTitle);
    // The child's words get three parts of the height and the class's words two.
    wordsLayout->addWidget(childWords, 3);
    wordsLayout->addWidget(new QLabel(QStringLiteral("Words to practise: the class")));
    wordsLayout->addWidget(classWords, 2);

    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(chart);
    lower->addWidget(words);
    lower->setSizes({560, 380});
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(table);
    split->addWidget(lower);
    split->setSizes({240, 400});

    auto* save = new QPushButton(QStringLiteral("Save as PDF..."));
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    // At least 960 by 680 where the screen allows it; TeacherFrame::placeOnScreen does the sizing.
    frame->placeOnScreen(QSize(960, 680));
    // Writes the window's widget map only when the environment asks for it.
    WidgetMap::install(frame, "progress");

    // A raw copy for the close lambda, which has the guard as its context and so never runs after
    // the Impl has gone.
    TeacherFrame* owner = frame;
    QObject::connect(save, &QPushButton::clicked, &guard, [this] {
        if (savePdf)
            savePdf();
    });
    QObject::connect(close, &QPushButton::clicked, &guard, [owner] { owner->close(); });
    // The row's column-0 cell holds the child's index, because sorting moves rows away from their
    // place in progress.children; an empty selection clears the chart and the child's words.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, &guard, [this] {
        const QList<QTableWidgetItem*> items = table->selectedItems();
        showChild(
            items.isEmpty() ? -1 : table->item(items.front()->row(), 0)->data(kChildIndex).toInt());
    });
    // Selecting the first row fires the connection above, so the chart opens on the first row
    // shown. An empty class calls showChild directly, so the title and the chart are still set.
    if (table->rowCount() > 0)
        table->selectRow(0);
    else
        showChild(-1);
}

void ProgressWindow::Impl::fillTable() {
    // One row per child, in the order of progress.children; the row number serves as both the
    // name's sort key and its child index.
    table->setRowCount(int(progress.children.size()));
    for (int row = 0; row < int(progress.children.size()); ++row) {
        const ChildProgress& child = progress.children[size_t(row)];
        auto* name = new Cell(textOf(child.name), row);
        name->setData(kChildIndex, row);
        table->setItem(row, 0, name);
        // A child whose file was not read gets the note in column 1 and blank cells in every other
        // column, so each cell exists and sorts with the missing values.
        if (child.state != ChildProgress::State::Read) {
            // Never shown as a new player: the row says what is wrong, and sorts last by lesson.
            auto* note = new Cell(child.state == ChildProgress::State::Unreadable
                                      ? QStringLiteral("File could not be read")
                                      : QStringLiteral("No longer in the data folder"),
                                  kNoValue);
            note->setForeground(QColor(176, 0, 32));
            table->setItem(row, 1, note);
            for (int column = 2; column < kColumnCount; ++column)
                table->setItem(row, column, new Cell(QString(), kNoValue));
            continue;
        }
        // The course complete sorts above the last lesson.
        auto* lesson = new Cell(textOf(child.lessonText), child.lesson < 0 ? 1e9 : child.lesson);
        lesson->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 1, lesson);
        table->setItem(row, 2, testedCell(textOf(child.lessonsTested)));
        table->setItem(row, 3, numberCell(child.testsTaken, "", false));
        table->setItem(row, 4, numberCell(child.lastPercent, " %", false));
        table->setItem(row, 5, numberCell(child.prePercent, " %", false));
        table->setItem(row, 6, numberCell(child.postPercent, " %", false));
        table->setItem(row, 7, numberCell(child.change, "", true));
        table->setItem(row, 8, listCell(child));
        table->setItem(row, 9, retestCell(child));
        table->setItem(row, 10, practiceCell(child));
    }
}

// Shows the first kMostClassWords of progress.words in their given order: the counter reaches 50
// at the fifty-first word and the loop stops there. An empty list gets one row saying so.
void ProgressWindow::Impl::fillClassWords() {
    int shown = 0;
    for (const ClassWord& word : progress.words) {
        if (shown++ == kMostClassWords)
            break;
        auto* item =
            new QTreeWidgetItem(classWords, {textOf(word.word), QString::number(word.children),
                                             QString::number(word.timesWrong)});
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
    }
    if (progress.words.empty())
        new QTreeWidgetItem(classWords, {QStringLiteral("No word missed yet")});
}

// Records the index as given, then shows the child if the index is in range. Any other index, -1
// included, clears the chart and the word list and keeps the plain title.
void ProgressWindow::Impl::showChild(int index) {
    selected = index;
    const ChildProgress* child = index >= 0 && index < int(progress.children.size())
                                     ? &progress.children[size_t(index)]
                                     : nullptr;
    chart->setChild(child);
    childWords->clear();
    if (child == nullptr) {
        childWordsTitle->setText(QStringLiteral("Words to practise"));
        return;
    }
    childWordsTitle->setText(QStringLiteral("Words to practise: %1").arg(textOf(child->name)));
    for (const PractiseWord& word : child->words) {
        QStringList typed;
        // Each typing is quoted and the typings are joined, so two of them show as "frend",
        // "freind".
        for (const std::string& text : word.lastTyped)
            typed << QLatin1Char('"') + textOf(text) + QLatin1Char('"');
        auto* item =
            new QTreeWidgetItem(childWords, {textOf(word.word), QString::number(word.timesWrong),
                                             typed.join(QStringLiteral(", "))});
        item->setTextAlignment(1, Qt::AlignRight);
    }
    if (!child->words.empty())
        return;
    // A child with no words gets one explaining row: an unreadable answers file is reported first,
    // then no answers kept, and otherwise no word missed.
    QString note = QStringLiteral("No word missed yet");
    if (child->answersUnreadable)
        note = QStringLiteral("The answers file could not be read");
    else if (child->answersKept == 0)
        note = QStringLiteral("No answers kept");
    new QTreeWidgetItem(childWords, {note});
}

// The frame's parent is the owner window, and `closed` goes to the frame, which calls it for
// Close, Esc and the title bar's close button.
ProgressWindow::ProgressWindow(ClassProgress progress, std::function<void()> savePdf,
                               std::function<void()> closed)
    : impl_(std::make_unique<Impl>()) {
    impl_->progress = std::move(progress);
    impl_->savePdf = std::move(savePdf);
    impl_->frame = new TeacherFrame(ownerWindow(), std::move(closed));
    impl_->build();
}

// Detaches first so nothing later calls `closed` again, and clears the chart's pointer because the
// frame and its chart outlive progress until the loop deletes them. The owner may destroy the
// window from inside `closed`, while the frame is still in its own event handler, hence
// deleteLater.
ProgressWindow::~ProgressWindow() {
    if (TeacherFrame* frame = impl_->frame) {
        frame->detach();
        impl_->chart->setChild(nullptr);
        frame->hide();
        frame->deleteLater();
    }
}

void ProgressWindow::show() {
    if (TeacherFrame* frame = impl_->frame)
        frame->show();
}

void ProgressWindow::bringToFront() {
    if (TeacherFrame* frame = impl_->frame)
        frame->bringToFront();
}

const ClassProgress& ProgressWindow::progress() const {
    return impl_->progress;
}

int ProgressWindow::selectedChild() const {
    return impl_->selected;
}

} // namespace platform
