/*
 * Writes the class progress report as a PDF at a given path. It opens with a class page holding a
 * table row per child and the words the class missed most, then gives each child a page with a
 * summary line, the chart from paintChart, the tests on class lists and the words to practise.
 * Pages holds the page number, the running y position and the footer, and every writer moves y on
 * as it draws and asks Pages for a new page when the next part does not fit. When a new page
 * fails, the writing stops with false. The output goes through QSaveFile, so the target is
 * replaced only when commit is reached after everything succeeded.
 */
#include "platform/teacher/ProgressPdf.h"

#include "platform/teacher/ProgressChart.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// The page is laid out in points (1/72 inch).
constexpr int kPointsPerInch = 72;
// The margin is 40 points on every side. The content also gives up two rows at the bottom for the
// footer.
constexpr double kMargin = 40;
constexpr double kRowHeight = 15;
constexpr double kChartHeight = 300;
constexpr int kMostClassWords = 40;

// With no value the text is empty. A change is shown signed and without " %" because it counts
// percentage points ("+5", "-3", "0"); anything else reads "75 %".
QString percentText(const std::optional<int32_t>& value, bool sign = false) {
    if (!value)
        return QString();
    return (sign && *value > 0 ? QStringLiteral("+") : QString()) + QString::number(*value) +
           (sign ? QString() : QStringLiteral(" %"));
}

// Every state other than Unreadable reads as missing; callers use this only for children whose
// file was not read.
QString stateText(const ChildProgress& child) {
    return child.state == ChildProgress::State::Unreadable
               ? QStringLiteral("File could not be read")
               : QStringLiteral("No longer in the data folder");
}

// Pages, their footers and a running position from the top of the page.
class Pages {
  public:
    // The page size is taken in points to match the 72-per-inch resolution. For a page of height
    // H, the content ends at H - 70 and the footer fills H - 55 to H - 40. The time of making is
    // fixed once, so every footer shows the same time, and the first footer is drawn here because
    // the writer already stands on page 1.
    Pages(QPdfWriter& writer, QPainter& painter, const ClassProgress& progress)
        : writer_(writer), painter_(painter), progress_(progress),
          made_(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))) {
        const QRectF page =
            QRectF(QPointF(0, 0), writer.pageLayout().pageSize().size(QPageSize::Point));
        content_ = page.adjusted(kMargin, kMargin, -kMargin, -kMargin - 2 * kRowHeight);
        footer_ =
            QRectF(content_.left(), content_.bottom() + kRowHeight, content_.width(), kRowHeight);
        y_ = content_.top();
        drawFooter();
    }

    // A failed newPage leaves the number and the position as they were. On success the number goes
    // up, y goes back to the top and the new page gets its footer.
    bool newPage() {
        if (!writer_.newPage())
            return false;
        ++number_;
        y_ = content_.top();
        drawFooter();
        return true;
    }
    // Starts a new page when `height` more does not fit.
    bool room(double height) {
        // room returns false only when a new page could not be made. It does not check that
        // `height` fits on the fresh page.
        if (y_ + height <= content_.bottom())
            return true;
        return newPage();
    }
    const QRectF& content() const { return content_; }
    // y() returns a reference, so the free functions below move the cursor themselves.
    double& y() { return y_; }

    void text(double x, double width, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        // The text is drawn in a box one row high at the current y. It does not move y; callers
        // add kRowHeight.
        painter_.drawText(QRectF(x, y_, width, kRowHeight), align | Qt::AlignVCenter, text);
    }
    // Text as wide as the page, wrapped at its words.
    void paragraph(const QString& text) {
        // The box runs down to the content's bottom, and y moves on by the height the wrapped text
        // used, at least one row.
        const QRectF box(content_.left(), y_, content_.width(), content_.bottom() - y_);
        QRectF used;
        painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
        y_ += std::max(kRowHeight, used.height());
    }
    void heading(const QString& text, double size) {
        // The font is set to the heading's size and bold only while the heading is drawn, then put
        // back. y moves on by the font's height plus 6.
        QFont font = painter_.font();
        const QFont plain = font;
        font.setPointSizeF(size);
        font.setBold(true);
        painter_.setFont(font);
        const double height = QFontMetricsF(font).height() + 4;
        painter_.drawText(QRectF(content_.left(), y_, content_.width(), height),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter_.setFont(plain);
        y_ += height + 2;
    }

  private:
    // save and restore keep the grey pen and the 8-point font from leaking into the page. The left
    // text is cut in the middle so both its start and the end of the folder's path stay visible,
    // and the page number keeps its own width plus 8 on the right.
    void drawFooter() {
        painter_.save();
        painter_.setPen(QColor(100, 100, 100));
        QFont font = painter_.font();
        font.setPointSizeF(8);
        painter_.setFont(font);
        const QString left = QStringLiteral("Made %1 from the data folder %2")
                                 .arg(made_, QFile::decodeName(progress_.dataFolder.c_str()));
        const QString right = QStringLiteral("Page %1").arg(number_);
        const double rightWidth = QFontMetricsF(font).horizontalAdvance(right) + 8;
        painter_.drawText(
            QRectF(footer_.left(), footer_.top(), footer_.width() - rightWidth, footer_.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(font).elidedText(left, Qt::ElideMiddle, footer_.width() - rightWidth));
        painter_.drawText(footer_, Qt::AlignRight | Qt::AlignVCenter, right);
        painter_.restore();
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const ClassProgress& progress_;
    QString made_;
    QRectF content_;
    QRectF footer_;
    double y_ = 0;
    int number_ = 1;
};

struct Column {
    const char* title;
    double width;
    bool number;
};

// The widths add up to 509 points, which fits the 515 of A4 (595 - 2 * 40) and the 532 of Letter
// (612 - 2 * 40). The order matches rowTexts.
constexpr Column kColumns[] = {
    {"Child", 118, false},   {"On the map", 66, true}, {"Lessons tested", 82, false},
    {"Tests", 36, true},     {"Last test", 52, true},  {"Pre-test", 50, true},
    {"Post-test", 55, true}, {"Change", 50, true},
};

// A child whose file was not read gets two cells, the name and the state, and drawRow stretches
// the second across the remaining columns.
QStringList rowTexts(const ChildProgress& child) {
    if (child.state != ChildProgress::State::Read)
        return {textOf(child.name), stateText(child)};
    return {textOf(child.name),
            textOf(child.lessonText),
            textOf(child.lessonsTested),
            QString::number(child.testsTaken),
            percentText(child.lastPercent),
            percentText(child.prePercent),
            percentText(child.postPercent),
            percentText(child.change, true)};
}

void drawRow(QPainter& painter, Pages& pages, const QStringList& texts, bool spanRest) {
    double x = pages.content().left();
    // Each cell is cut to its column width minus 6, so a gap stays between columns.
    for (int column = 0; column < texts.size(); ++column) {
        const Column& layout = kColumns[column];
        // The spanning cell is drawn in red from 6 past its column's start to the content's right
        // edge, and the cells after it are not drawn.
        if (spanRest && column == texts.size() - 1) {
            painter.save();
            painter.setPen(QColor(176, 0, 32));
            pages.text(x + 6, pages.content().right() - x - 6, texts[column]);
            painter.restore();
            break;
        }
        // A long name or list of lessons is cut short rather than run into the next column.
        const double width = layout.width - 6;
        pages.text(x, width,
                   QFontMetricsF(painter.font()).elidedText(texts[column], Qt::ElideRight, width),
                   layout.number ? Qt::AlignRight : Qt::AlignLeft);
        x += layout.width;
    }
    // Each row moves y on by exactly one row, whatever its contents.
    pages.y() += kRowHeight;
}

// The table's headings, in bold, each wrapped within its column, and a line under them.
void drawHeader(QPainter& painter, Pages& pages) {
    // The headings are two rows high and aligned to the bottom, so a one-line title sits on the
    // rule just as a wrapped one does.
    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    double x = pages.content().left();
    for (const Column& column : kColumns) {
        painter.drawText(QRectF(x, pages.y(), column.width - 6, 2 * kRowHeight),
                         (column.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom |
                             Qt::TextWordWrap,
                         QString::fromLatin1(column.title));
        x += column.width;
    }
    painter.restore();
    pages.y() += 2 * kRowHeight + 2;
    painter.drawLine(QPointF(pages.content().left(), pages.y()),
                     QPointF(pages.content().right(), pages.y()));
    pages.y() += 2;
}

// Returns false only when a page break in the table or before the class words fails.
bool writeClassPage(QPainter& painter, Pages& pages, const ClassProgress& progress) {
    pages.heading(QStringLiteral("Class progress"), 18);
    pages.text(pages.content().left(), pages.content().width(),
               QStringLiteral("%1 children").arg(progress.children.size()));
    pages.y() += kRowHeight * 1.5;

    drawHeader(painter, pages);
    for (const ChildProgress& child : progress.children) {
        // A class longer than a page goes on, under the headings again.
        if (pages.y() + kRowHeight > pages.content().bottom()) {
            if (!pages.newPage())
                return false;
            drawHeader(painter, pages);
        }
        drawRow(painter, pages, rowTexts(child), child.state != ChildProgress::State::Read);
    }

    pages.y() += kRowHeight;
    // Room for three rows keeps the words' heading from ending up alone at the bottom of a page.
    if (!pages.room(kRowHeight * 3))
        return false;
    pages.heading(QStringLiteral("Words to practise: the class"), 12);
    if (progress.words.empty())
        pages.text(pages.content().left(), pages.content().width(),
                   QStringLiteral("No word missed yet."));
    int shown = 0;
    for (const ClassWord& word : progress.words) {
        // The 41st word breaks off, so at most 40 are listed. A word that does not fit starts a
        // new page.
        if (shown++ == kMostClassWords || !pages.room(kRowHeight))
            break;
        pages.text(
            pages.content().left(), pages.content().width(),
            QStringLiteral("%1: missed by %2 %3, %4 %5 wrong")
                .arg(textOf(word.word))
                .arg(word.children)
                .arg(word.children == 1 ? QStringLiteral("child") : QStringLiteral("children"))
                .arg(word.timesWrong)
                .arg(word.timesWrong == 1 ? QStringLiteral("time") : QStringLiteral("times")));
        pages.y() += kRowHeight;
    }
    return true;
}

// The parts are joined with a middle dot, and the optional ones appear only when present, for
// example "On the map: lesson #7 · lessons tested: 1-3 · 4 tests · last test 80 %".
QString summaryOf(const ChildProgress& child) {
    if (child.state != ChildProgress::State::Read)
        return stateText(child);
    QStringList parts;
    parts << QStringLiteral("On the map: lesson %1").arg(textOf(child.lessonText));
    if (!child.lessonsTested.empty())
        parts << QStringLiteral("lessons tested: %1").arg(textOf(child.lessonsTested));
    parts << QStringLiteral("%1 %2")
                 .arg(child.testsTaken)
                 .arg(child.testsTaken == 1 ? QStringLiteral("test") : QStringLiteral("tests"));
    if (child.lastPercent)
        parts << QStringLiteral("last test %1").arg(percentText(child.lastPercent));
    if (child.prePercent)
        parts << QStringLiteral("pre-test %1").arg(percentText(child.prePercent));
    if (child.postPercent)
        parts << QStringLiteral("post-test %1").arg(percentText(child.postPercent));
    if (child.change)
        parts << QStringLiteral("change %1").arg(percentText(child.change, true));
    if (child.listTestsTaken > 0)
        parts << QStringLiteral("%1 on class lists").arg(child.listTestsTaken);
    if (child.retestsTaken > 0)
        parts << QStringLiteral("%1 retest(s)").arg(child.retestsTaken);
    if (child.practiceRounds > 0)
        parts << QStringLiteral("practice: %1 of %2 right")
                     .arg(child.practiceRight)
                     .arg(child.practiceAnswered);
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Each test on a teacher's list under the list's name, newest first, as many as leave room for
// a few words to practise.
void writeListTests(Pages& pages, const ChildProgress& child) {
    // Nothing is written when there are no list tests and their file was read.
    if (child.listTestsTaken == 0 && !child.keptUnreadable)
        return;
    pages.heading(QStringLiteral("Class lists"), 12);
    if (child.keptUnreadable) {
        pages.text(pages.content().left(), pages.content().width(),
                   QStringLiteral("The results on class lists could not be read."));
        pages.y() += kRowHeight;
    }
    // The walk runs backwards, newest first, over the class-list points only. It stops once fewer
    // than six rows remain, which leaves room for the words heading and a few words, so older
    // tests may be left out.
    for (auto point = child.points.rbegin(); point != child.points.rend(); ++point) {
        if (point->kind != ProgressPoint::Kind::TeacherList)
            continue;
        if (pages.y() + kRowHeight * 6 > pages.content().bottom())
            break;
        pages.text(pages.content().left(), pages.content().width(),
                   QStringLiteral("%1: %2 %, %3")
                       .arg(textOf(point->listName))
                       .arg(std::lround(point->percent))
                       .arg(textOf(point->whenText)));
        pages.y() += kRowHeight;
    }
    pages.y() += kRowHeight / 2;
}

// Every child starts on a new page, and the chart takes 300 points below the summary. For a child
// whose file was not read, the chart shows its sentence and nothing follows.
bool writeChildPage(QPainter& painter, Pages& pages, const ChildProgress& child) {
    if (!pages.newPage())
        return false;
    pages.heading(textOf(child.name), 16);
    pages.paragraph(summaryOf(child));
    pages.y() += kRowHeight * 0.5;
    paintChart(painter,
               QRectF(pages.content().left(), pages.y(), pages.content().width(), kChartHeight),
               child, true);
    pages.y() += kChartHeight + kRowHeight;
    if (child.state != ChildProgress::State::Read)
        return true;
    writeListTests(pages, child);
    pages.heading(QStringLiteral("Words to practise"), 12);
    if (child.words.empty()) {
        // With no words, an unreadable answers file is named first, then the case of no kept
        // answers, then no word missed yet.
        pages.text(pages.content().left(), pages.content().width(),
                   child.answersUnreadable  ? QStringLiteral("The answers file could not be read.")
                   : child.answersKept == 0 ? QStringLiteral("No answers kept.")
                                            : QStringLiteral("No word missed yet."));
        return true;
    }
    for (const PractiseWord& word : child.words) {
        // Every word is listed: the words that do not fit go on to the next page.
        if (pages.y() + kRowHeight > pages.content().bottom()) {
            if (!pages.newPage())
                return false;
            pages.heading(
                QStringLiteral("%1: words to practise, continued").arg(textOf(child.name)), 12);
        }
        QStringList typed;
        for (const std::string& text : word.lastTyped)
            typed << QLatin1Char('"') + textOf(text) + QLatin1Char('"');
        pages.text(pages.content().left(), pages.content().width(),
                   QStringLiteral("%1: wrong %2 %3, typed %4")
                       .arg(textOf(word.word))
                       .arg(word.timesWrong)
                       .arg(word.timesWrong == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                       .arg(typed.join(QStringLiteral(", "))));
        pages.y() += kRowHeight;
    }
    return true;
}

} // namespace

// Letter goes with the US measurement system and A4 with every other.
ReportPaper reportPaperFor(const QLocale& locale) {
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? ReportPaper::Letter
                                                                   : ReportPaper::A4;
}

ReportPaper reportPaperForSystem() {
    return reportPaperFor(QLocale::system());
}

// Returns false when the file cannot be opened, the painter cannot start, a page fails or the save
// cannot be committed.
bool writeProgressPdf(const ClassProgress& progress, const std::string& path, ReportPaper paper) {
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    {
        QPdfWriter writer(&file);
        // At 72 dots per inch one painter unit is one point, the unit of the layout constants. The
        // page margins are zero because Pages sets its own.
        writer.setResolution(kPointsPerInch);
        writer.setCreator(QStringLiteral("Vocky Tappit Assessment"));
        writer.setTitle(QStringLiteral("Class progress"));
        writer.setPageSize(
            QPageSize(paper == ReportPaper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        QFont font = painter.font();
        font.setPointSizeF(9.5);
        painter.setFont(font);
        Pages pages(writer, painter, progress);
        written = writeClassPage(painter, pages, progress);
        for (const ChildProgress& child : progress.children)
            written = written && writeChildPage(painter, pages, child);
        // painter.end() comes first so it runs even when a page failed. The block closes before
        // commit so the writer is done with the file when it is committed.
        written = painter.end() && written;
    }
    return written && file.commit();
}

} // namespace platform
