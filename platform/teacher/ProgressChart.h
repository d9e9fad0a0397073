#pragma once
// One child's progress chart, painted with QPainter alone, so the window and the printed
// report draw exactly the same picture: every test's percentage correct over time (x: the date
// and time of the test, evenly in time; y: 0 to 100 %), the points joined by a grey line, lesson
// tests as blue circles, the pre-test as an orange square and the post-test as a green diamond,
// with a legend of the three above the plot. A child without a point gets a sentence instead.
//
// The plot box: the line at 100 % is its top, the line at 0 % its bottom; the first test sits
// kChartInset inside its left edge and the last kChartInset inside its right edge (a single
// test, or tests all at one time, sit in the middle).

#include "platform/teacher/ProgressData.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace platform {

constexpr double kChartInset = 12;

QColor chartColour(ProgressPoint::Kind kind);

// A name, word or typed text of the data (Latin-1, as the sign-in list reads it) as the
// toolkit's text.
QString textOf(const std::string& bytes);

// Where the chart's parts go inside `area` (painter units), for the given painter's font.
// `labels`: where each point's list name goes (the printed report's), clear of the line, of every
// point and of the other labels, inside the chart and off the legend and the dates; an empty
// rectangle where no such place is near the point (its name is then left out).
struct ChartLayout {
    QRectF plot;
    std::vector<QPointF> points; // one per ProgressPoint, in order
    std::vector<QRectF> labels;  // one per ProgressPoint, in order
};
ChartLayout layoutChart(const ChildProgress& child, const QRectF& area, const QPainter& painter);

// The sentence shown instead of a chart, or "" when the child has points to draw.
QString chartMessage(const ChildProgress& child);

// Paints the chart into `area`. `labels`: each point's list name above it (the printed report,
// which has no pointer to hover with).
void paintChart(QPainter& painter, const QRectF& area, const ChildProgress& child, bool labels);

} // namespace platform
