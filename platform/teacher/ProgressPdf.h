#pragma once
// The printable class report, written by Qt's own PDF writer: a first page with the class table
// and the class's words to practise, then one page per child with the chart
// (platform/teacher/ProgressChart.h, each point labelled with its test) and the child's words to
// practise. Every page's footer holds the date it was made, the data folder and the page
// number. The page is A4, or US Letter where the locale measures in inches.

#include "platform/teacher/ProgressData.h"

#include <string>

class QLocale;

namespace platform {

enum class ReportPaper { A4, Letter };
ReportPaper reportPaperFor(const QLocale& locale);
// The paper of the system's locale.
ReportPaper reportPaperForSystem();

// Writes the report to `path`, whole or not at all (a failure leaves what was there). False
// when it could not be written.
bool writeProgressPdf(const ClassProgress& progress, const std::string& path, ReportPaper paper);

} // namespace platform
