/*
 * Turns one child's progress points into a chart drawn with a QPainter. layoutChart sets the plot
 * box inside the given area, maps each point's time and percentage to a position in it, and has
 * placeLabels look for a free spot for each point's list name. paintChart uses that layout and
 * draws, in order, the legend, the percentage grid and its scale, the dates, the joining line, the
 * markers and, when asked, the labels. A child for whom chartMessage returns a sentence gets that
 * sentence centred in the area and no chart at all.
 */
#include "platform/teacher/ProgressChart.h"

#include "platform/pictures/DisplayText.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

constexpr double kMarkerRadius = 4;
constexpr int kGridSteps = 4; // lines at 0, 25, 50, 75 and 100 %
// At most five dates go under the plot, at 0, 1/4, 1/2, 3/4 and all of the time span; fewer are
// drawn when they would run into each other.
constexpr int kMostDateLabels = 5;
// Above this many points the labels would run into each other; hovering still names each.
constexpr size_t kMostLabelledPoints = 24;

const QColor kLineColour(136, 136, 136);
const QColor kGridColour(221, 221, 221);
const QColor kTextColour(68, 68, 68);

// A chart time (seconds since 1984-01-01) as its day, "2002-03-05", or where the tests span
// only a few days as the day and time, "03-05 14:07".
QString dateText(int64_t when, bool withTime) {
    // Wall-clock seconds: counted as UTC, so no change of summer time shifts them.
    const QDateTime time(QDate(1984, 1, 1), QTime(0, 0), Qt::UTC);
    // The chart time is a count of seconds added to that start, so when = 86400 gives 1984-01-02
    // 00:00.
    const QDateTime at = time.addSecs(when);
    return at.toString(withTime ? QStringLiteral("MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd"));
}

// Spans shorter than 3 * 86400 = 259200 seconds show the day and the time, so tests two days apart
// show "03-05 14:07" rather than two bare dates.
constexpr int64_t kDaysShownWithTime = 3;

// Each shape is centred on `at`: a filled circle of radius r, a square of side 2r, a diamond and a
// triangle whose points reach 1.3r out, or a hollow ring. The pen is cleared so the filled shapes
// get no outline, and the pen and brush stay changed afterwards, so callers set the pen again
// before drawing text.
void drawMarker(QPainter& painter, const QPointF& at, ProgressPoint::Kind kind) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(chartColour(kind));
    const double r = kMarkerRadius;
    switch (kind) {
    case ProgressPoint::Kind::Lesson:
        painter.drawEllipse(at, r, r);
        break;
    case ProgressPoint::Kind::PreTest:
        painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case ProgressPoint::Kind::PostTest: {
        const double d = r * 1.3;
        const QPointF diamond[] = {
            {at.x(), at.y() - d}, {at.x() + d, at.y()}, {at.x(), at.y() + d}, {at.x() - d, at.y()}};
        painter.drawPolygon(diamond, 4);
        break;
    }
    case ProgressPoint::Kind::TeacherList: {
        const double d = r * 1.3;
        const QPointF triangle[] = {
            {at.x(), at.y() - d}, {at.x() + d, at.y() + r}, {at.x() - d, at.y() + r}};
        painter.drawPolygon(triangle, 3);
        break;
    }
    case ProgressPoint::Kind::Retest: {
        // A ring: the lesson's dot again, hollow.
        painter.setPen(QPen(chartColour(kind), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is drawn at r - 1 with a pen 2 wide, so its outer edge reaches about r, the
        // size of the lesson dot it stands for.
        painter.drawEllipse(at, r - 1, r - 1);
        break;
    }
    }
}

// The legend starts where the plot starts: left of it is the width of "100 %" plus 8, the same
// room layoutChart leaves for the scale. Each marker is raised half an ascent above the baseline
// so it sits level with the middle of its text. The gap is 4 after a marker and 16 after a text.
void drawLegend(QPainter& painter, const QRectF& area, double baseline) {
    const QFontMetricsF metrics(painter.font());
    const std::pair<ProgressPoint::Kind, QString> entries[] = {
        {ProgressPoint::Kind::Lesson, QStringLiteral("Lesson test")},
        {ProgressPoint::Kind::PreTest, QStringLiteral("Pre-test")},
        {ProgressPoint::Kind::PostTest, QStringLiteral("Post-test")},
        {ProgressPoint::Kind::TeacherList, QStringLiteral("Class list")},
        {ProgressPoint::Kind::Retest, QStringLiteral("Retest")},
    };
    double x = area.left() + metrics.horizontalAdvance(QStringLiteral("100 %")) + 8;
    for (const auto& [kind, text] : entries) {
        drawMarker(painter, QPointF(x + kMarkerRadius, baseline - metrics.ascent() / 2 + 1), kind);
        x += 2 * kMarkerRadius + 4;
        painter.setPen(kTextColour);
        painter.drawText(QPointF(x, baseline), text);
        x += metrics.horizontalAdvance(text) + 16;
    }
}

// The box a marker covers, with a little room around it.
QRectF markerBox(const QPointF& at) {
    // r = 4 * 1.3 + 1 = 6.2, so the 12.4-wide box covers the widest marker (a diamond or triangle
    // 10.4 across) with 1 to spare on each side.
    const double r = kMarkerRadius * 1.3 + 1;
    return QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r);
}

bool crosses(const QRectF& box, const QLineF& line) {
    // If either end lies inside the box, the segment touches it. This check also covers a segment
    // lying wholly inside the box, which crosses no edge.
    if (box.contains(line.p1()) || box.contains(line.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    // BoundedIntersection means the crossing point lies on both segments, not just on the lines
    // that run through them.
    for (const QLineF& edge : edges)
        if (line.intersects(edge) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// Each point's name goes to the free place nearest to it (above before below at equal
// distance), searched on a grid around the point up to a few lines away.
std::vector<QRectF> placeLabels(const ChildProgress& child, const std::vector<QPointF>& points,
                                const QRectF& bounds, const QFontMetricsF& metrics) {
    // The taken boxes start with every marker's box, including those of later points, so no label
    // covers any point. Each label that gets placed is added to them.
    std::vector<QRectF> taken;
    for (const QPointF& at : points)
        taken.push_back(markerBox(at));
    std::vector<QLineF> lines;
    // These are the same segments drawPolyline draws between points that follow one another.
    for (size_t i = 1; i < points.size(); ++i)
        lines.emplace_back(points[i - 1], points[i]);
    auto free = [&](const QRectF& box) {
        if (!bounds.contains(box))
            return false;
        for (const QRectF& other : taken)
            if (box.intersects(other))
                return false;
        for (const QLineF& line : lines)
            if (crosses(box, line))
                return false;
        return true;
    };

    // Every label starts as an empty rectangle. A point that finds no free place keeps it, and
    // paintChart skips empty ones.
    std::vector<QRectF> labels(points.size());
    // Over 24 points, every label stays empty.
    if (points.size() > kMostLabelledPoints)
        return labels;
    const double h = metrics.height();
    for (size_t i = 0; i < points.size(); ++i) {
        const QString text = textOf(child.points[i].listName);
        const double w = metrics.horizontalAdvance(text) + 2;
        // The label's centre, relative to the point.
        std::vector<QPointF> offsets;
        // The candidate centres are 25 rows from 3 lines above to 3 lines below in quarter-line
        // steps, each spanning the label's width plus 3 lines on either side in steps of 3. For h
        // = 12 and w = 50, dx runs from -86 to 86 in 58 steps, giving about 1450 candidates.
        for (double dy = -3 * h; dy <= 3 * h; dy += h / 4)
            for (double dx = -w - 3 * h; dx <= w + 3 * h; dx += 3)
                offsets.emplace_back(dx, dy);
        // The squared distance gets 1 added for offsets below the point (y grows downward), so at
        // equal distance the place above wins. stable_sort keeps equal ties in the order they were
        // made.
        auto distance = [](const QPointF& d) {
            return d.x() * d.x() + d.y() * d.y() + (d.y() > 0 ? 1 : 0);
        };
        std::stable_sort(offsets.begin(), offsets.end(), [&](const QPointF& a, const QPointF& b) {
            return distance(a) < distance(b);
        });
        for (const QPointF& offset : offsets) {
            const QPointF centre = points[i] + offset;
            const QRectF place(centre.x() - w / 2, centre.y() - h / 2, w, h);
            if (free(place)) {
                labels[i] = place;
                // The stored box is 1 wider on each side, so a later label keeps at least that gap
                // from this one horizontally.
                taken.push_back(place.adjusted(-1, 0, 1, 0));
                break;
            }
        }
    }
    return labels;
}

} // namespace

QString textOf(const std::string& bytes) {
    return displayText(bytes);
}

// Lesson breaks out to the blue below, and so does any value the switch does not name.
QColor chartColour(ProgressPoint::Kind kind) {
    switch (kind) {
    case ProgressPoint::Kind::PreTest:
        return QColor(224, 123, 0);
    case ProgressPoint::Kind::PostTest:
        return QColor(42, 157, 58);
    case ProgressPoint::Kind::TeacherList:
        return QColor(142, 68, 173);
    case ProgressPoint::Kind::Retest:
        return QColor(196, 48, 96);
    case ProgressPoint::Kind::Lesson:
        break;
    }
    return QColor(31, 111, 180);
}

// The plot leaves room for the scale on the left ("100 %" plus 8), 2.5 lines at the top for the
// legend and a line of labels, 1.5 lines at the bottom for the dates, and 8 on the right. std::max
// keeps the box at least 1 wide and 1 high in a tiny area.
ChartLayout layoutChart(const ChildProgress& child, const QRectF& area, const QPainter& painter) {
    const QFontMetricsF metrics(painter.font());
    const double lineHeight = metrics.height();
    ChartLayout layout;
    const double left = area.left() + metrics.horizontalAdvance(QStringLiteral("100 %")) + 8;
    // The legend above; a line of labels over the top point; the dates below.
    const double top = area.top() + 2.5 * lineHeight;
    const double bottom = area.bottom() - 1.5 * lineHeight;
    const double right = area.right() - 8;
    layout.plot =
        QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
    // Without points only the plot box is filled in, and points and labels stay empty.
    if (child.points.empty())
        return layout;
    // Points are oldest first, so the front and back give the time span.
    const int64_t first = child.points.front().when;
    const int64_t last = child.points.back().when;
    const QRectF& plot = layout.plot;
    const double usable = std::max(0.0, plot.width() - 2 * kChartInset);
    for (const ProgressPoint& point : child.points) {
        double x = plot.center().x();
        // For a plot with left 40 and width 400 and an inset of 12, usable is 376, and a point
        // halfway in time goes to x = 40 + 12 + 188 = 240. When every test has the same time, all
        // of them stay at the centre.
        if (last > first)
            x = plot.left() + kChartInset +
                double(point.when - first) / double(last - first) * usable;
        // The percentage is clamped to 0 to 100, so y stays inside the plot: 75 % on a plot with
        // bottom 300 and height 200 gives y = 150.
        const double percent = std::clamp(point.percent, 0.0, 100.0);
        layout.points.emplace_back(x, plot.bottom() - percent / 100.0 * plot.height());
    }
    // Labels stay between the legend and the dates, right of the scale.
    const QRectF bounds(QPointF(plot.left() + 1, area.top() + 1.2 * lineHeight),
                        QPointF(area.right(), plot.bottom() - 1));
    layout.labels = placeLabels(child, layout.points, bounds, metrics);
    return layout;
}

// An unreadable or missing file wins over everything else. A read child with no points is told
// apart by whether any test was taken at all. An empty string means there is a chart to draw.
QString chartMessage(const ChildProgress& child) {
    const QString name = textOf(child.name);
    switch (child.state) {
    case ChildProgress::State::Unreadable:
        return QStringLiteral("The player file of %1 could not be read.").arg(name);
    case ChildProgress::State::Missing:
        return QStringLiteral("%1 is no longer in the data folder.").arg(name);
    case ChildProgress::State::Read:
        break;
    }
    if (child.points.empty())
        return child.testsTaken == 0
                   ? QStringLiteral("%1 has not taken a test yet.").arg(name)
                   : QStringLiteral("The results of %1 hold no words attempted.").arg(name);
    return QString();
}

void paintChart(QPainter& painter, const QRectF& area, const ChildProgress& child, bool labels) {
    // Every exit restores the painter, so the pen, brush, font and antialiasing the caller set are
    // back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QString message = chartMessage(child);
    if (!message.isEmpty()) {
        painter.setPen(kTextColour);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, message);
        painter.restore();
        return;
    }
    const QFontMetricsF metrics(painter.font());
    const ChartLayout layout = layoutChart(child, area, painter);
    const QRectF& plot = layout.plot;

    // The legend's baseline is one ascent below the area's top, the first line of the band above
    // the plot.
    drawLegend(painter, area, area.top() + metrics.ascent());

    // The percentage grid and its scale.
    for (int step = 0; step <= kGridSteps; ++step) {
        const double y = plot.bottom() - plot.height() * step / kGridSteps;
        painter.setPen(QPen(step == 0 ? kLineColour : kGridColour, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString text = QStringLiteral("%1 %").arg(step * 100 / kGridSteps);
        painter.setPen(kTextColour);
        // Each scale figure ends 6 left of the plot and is centred on its own line.
        painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text),
                                 y + metrics.ascent() / 2 - 1),
                         text);
    }
    painter.setPen(QPen(kLineColour, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // Dates below, evenly in time from the first test to the last.
    const int64_t first = child.points.front().when;
    const int64_t last = child.points.back().when;
    const int dates = last > first ? kMostDateLabels : 1;
    double lastRight = -1e9;
    for (int i = 0; i < dates; ++i) {
        // The integer division spreads the times evenly: with first = 0 and last = 1000, i = 1
        // gives 250. x takes the same fraction of the usable width as layoutChart does, so each
        // tick sits where a test at that time would.
        const int64_t when = dates == 1 ? first : first + (last - first) * i / (dates - 1);
        const double x = dates == 1 ? plot.center().x()
                                    : plot.left() + kChartInset +
                                          (plot.width() - 2 * kChartInset) * i / (dates - 1);
        const QString text = dateText(when, last - first < kDaysShownWithTime * 86400);
        const double width = metrics.horizontalAdvance(text);
        // Each date is kept within the area. One that would start less than 6 after the previous
        // date's end is skipped, and lastRight starts far to the left so the first date is always
        // drawn.
        const double textLeft = std::clamp(x - width / 2, area.left(), area.right() - width);
        if (textLeft < lastRight + 6)
            continue; // a narrow chart shows fewer dates
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        painter.drawText(QPointF(textLeft, plot.bottom() + 4 + metrics.ascent()), text);
        lastRight = textLeft + width;
    }

    // The line, then the points over it.
    painter.setPen(QPen(kLineColour, 1.5));
    painter.setBrush(Qt::NoBrush);
    // A polyline needs at least two points; a single point gets only its marker.
    if (layout.points.size() > 1)
        painter.drawPolyline(layout.points.data(), int(layout.points.size()));
    // The markers come after the line so they sit on top of it.
    for (size_t i = 0; i < layout.points.size(); ++i)
        drawMarker(painter, layout.points[i], child.points[i].kind);

    if (labels) {
        painter.setPen(kTextColour);
        for (size_t i = 0; i < layout.labels.size(); ++i)
            if (!layout.labels[i].isEmpty())
                painter.drawText(layout.labels[i], Qt::AlignCenter,
                                 textOf(child.points[i].listName));
    }
    painter.restore();
}

} // namespace platform
