// The printed class report, read back as a reader would: its text through pdftotext (what is
// on which page), its pages through pdftoppm (where the chart's points are drawn).

#include "platform/ProgressPdf.h"

#include "platform/Application.h"
#include "platform/ProgressChart.h"

#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using platform::ChildProgress;
using platform::ProgressPoint;

namespace {

// Seconds in a day: each test point is stamped at a whole day counted from day 8000.
constexpr int64_t kDay = 86400;

// Returns everything the command writes to standard output. The exit status is never read, so a
// failing tool shows up as empty or partial text that the assertions then reject. If the pipe
// cannot be opened, the result is empty.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        ::pclose(pipe);
    }
    return out;
}

// Single quotes keep the path one shell word; the report's file name contains a space.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Ann's tests are unevenly spaced on purpose: by time the middle two sit at a quarter and three
// quarters of the way, by their order they would sit at a third and two thirds.
platform::ClassProgress fixture(const std::string& dataFolder) {
    platform::ClassProgress progress;
    progress.dataFolder = dataFolder;
    ChildProgress ann;
    ann.name = "Ann";
    ann.lessonText = "#4";
    ann.testsTaken = 4;
    const std::tuple<int64_t, ProgressPoint::Kind, const char*, double> tests[] = {
        {0, ProgressPoint::Kind::PreTest, "Pre-Test", 0},
        {1, ProgressPoint::Kind::Lesson, "#2", 25},
        {3, ProgressPoint::Kind::Lesson, "#3", 75},
        {4, ProgressPoint::Kind::PostTest, "Post-Test", 100},
    };
    // Tests land on days 0, 1, 3 and 4, so the lessons fall at 1/4 and 3/4 of the 4-day span.
    // Their percentages, 25 and 75, equal those fractions, so one fraction predicts both
    // coordinates of each lesson point.
    for (const auto& [day, kind, list, percent] : tests)
        ann.points.push_back({(8000 + day) * kDay, "", kind, list, percent});
    // And a teacher's list between the lessons.
    ann.points.insert(ann.points.begin() + 2, {(8000 + 2) * kDay, "2001-11-27 10:00",
                                               ProgressPoint::Kind::TeacherList, "Week 12", 50});
    // These summary values are set outright, not derived from the points; the overview page is
    // expected to show "100 %" and "+100" among them.
    ann.listTestsTaken = 1;
    ann.lastListName = "Week 12";
    ann.lastListPercent = 50;
    ann.lastPercent = 100;
    ann.prePercent = 0;
    ann.postPercent = 100;
    ann.change = 100;
    // Each entry holds the word, how often it was wrong and the spellings typed; the child's page
    // prints it as "cake: wrong 2 times, typed ...".
    ann.words = {{"cake", 2, {"kake", "caek"}}, {"whale", 1, {"wail"}}};
    ann.answersKept = 40;
    ChildProgress ben;
    ben.name = "Ben";
    // An unreadable child still gets a page of its own, holding only a notice.
    ben.state = ChildProgress::State::Unreadable;
    ChildProgress cas;
    cas.name = "Cas";
    // A child with no points gets a page saying no test was taken, and no chart.
    cas.lessonText = "#1";
    progress.children = {ann, ben, cas};
    // Class-wide tally of word, children who missed it and times wrong, printed as "missed by 1
    // child, 2 times wrong".
    progress.words = {{"cake", 1, 2}, {"whale", 1, 1}};
    return progress;
}

// x and y first accumulate the sums of the patch's pixel coordinates and become its centre once
// divided by pixels.
struct Blob {
    double x = 0;
    double y = 0;
    int pixels = 0;
};

// The centres of the patches of `colour` (within a small tolerance, for the edges' blending).
std::vector<Blob> blobsOf(const QImage& image, const QColor& colour) {
    // Each channel may differ from the target by at most 23, so anti-aliased edge pixels still
    // join the patch.
    auto near = [&](QRgb p) {
        return std::abs(qRed(p) - colour.red()) < 24 && std::abs(qGreen(p) - colour.green()) < 24 &&
               std::abs(qBlue(p) - colour.blue()) < 24;
    };
    // Marks each pixel once, so every patch is collected a single time and the fill ends.
    std::vector<std::vector<bool>> seen(size_t(image.height()),
                                        std::vector<bool>(size_t(image.width())));
    std::vector<Blob> blobs;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[size_t(y)][size_t(x)] || !near(image.pixel(x, y)))
                continue;
            Blob blob;
            // Flood fill with an explicit stack over the four edge neighbours; patches touching
            // only diagonally count as separate.
            std::vector<QPoint> stack{{x, y}};
            seen[size_t(y)][size_t(x)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                blob.x += p.x();
                blob.y += p.y();
                ++blob.pixels;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (n.x() < 0 || n.y() < 0 || n.x() >= image.width() ||
                        n.y() >= image.height() || seen[size_t(n.y())][size_t(n.x())] ||
                        !near(image.pixel(n)))
                        continue;
                    seen[size_t(n.y())][size_t(n.x())] = true;
                    stack.push_back(n);
                }
            }
            blob.x /= blob.pixels;
            blob.y /= blob.pixels;
            if (blob.pixels >= 9) // a marker, not a stray blended pixel of text
                blobs.push_back(blob);
        }
    }
    return blobs;
}

class ProgressPdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::startApplication(0, nullptr);
        // The report is written once per test, on A4, into a fresh folder that TearDown removes
        // together with any rendered pages.
        std::string pattern = (fs::temp_directory_path() / "vt-pdf-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        pdf = root / "VT Progress.pdf";
        ASSERT_TRUE(platform::writeProgressPdf(fixture("/srv/class 4b/Vocky Tappit Data"),
                                               pdf.string(), platform::ReportPaper::A4));
    }
    void TearDown() override { fs::remove_all(root); }

    // "-" sends the text to standard output; pages are split at form feeds, so index 0 is page 1.
    std::vector<std::string> pages() const {
        std::vector<std::string> split;
        std::string all = run("pdftotext -layout " + quoted(pdf) + " -");
        // The fonts join f and i (or l) into one glyph, which the text gives back as such.
        for (const auto& [ligature, letters] :
             {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}})
            for (size_t at; (at = all.find(ligature)) != std::string::npos;)
                all.replace(at, ligature.size(), letters);
        std::stringstream text(all);
        std::string page;
        while (std::getline(text, page, '\f'))
            split.push_back(page);
        return split;
    }
    // number is 1-based as pdftoppm counts. -singlefile drops the page suffix, so the image is
    // prefix.png. At 144 dpi an A4 page is about 1190 pixels wide.
    QImage page(int number) const {
        const fs::path prefix = root / ("page" + std::to_string(number));
        run("pdftoppm -r 144 -png -singlefile -f " + std::to_string(number) + " -l " +
            std::to_string(number) + " " + quoted(pdf) + " " + quoted(prefix));
        return QImage(QString::fromStdString(prefix.string() + ".png"));
    }

    fs::path root;
    fs::path pdf;
};

} // namespace

// Text index 0 is the class overview, then one page per child in fixture order.
TEST_F(ProgressPdfTest, EachPageHoldsItsChild) {
    const std::vector<std::string> text = pages();
    ASSERT_GE(text.size(), 4u);
    auto has = [&](size_t page, const char* what) {
        return text[page].find(what) != std::string::npos;
    };
    EXPECT_TRUE(has(0, "Class progress"));
    for (const char* row : {"Ann", "#4", "100 %", "+100", "Ben", "File could not be read", "Cas",
                            "cake: missed by 1 child, 2 times wrong"})
        EXPECT_TRUE(has(0, row)) << row;
    EXPECT_TRUE(has(1, "Ann"));
    EXPECT_TRUE(has(1, "pre-test 0 %"));
    EXPECT_TRUE(has(1, "cake: wrong 2 times, typed \"kake\", \"caek\""));
    EXPECT_TRUE(has(1, "whale: wrong 1 time"));
    EXPECT_TRUE(has(1, "1 on class lists"));
    EXPECT_TRUE(has(1, "Week 12: 50 %, 2001-11-27 10:00"));
    // The second child's name must not leak onto the first child's page.
    EXPECT_FALSE(has(1, "Ben"));
    EXPECT_TRUE(has(2, "The player file of Ben could not be read."));
    EXPECT_TRUE(has(3, "Cas has not taken a test yet."));
    // Every page carries the data folder and its own page number.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(has(i, "/srv/class 4b/Vocky Tappit Data")) << i;
        EXPECT_TRUE(has(i, ("Page " + std::to_string(i + 1)).c_str())) << i;
    }
}

// The points sit where the data puts them: x by time between the first test and the last, y by
// percentage between the 0 % and the 100 % test.
TEST_F(ProgressPdfTest, ChartPointsAreWhereTheDataPutsThem) {
    // Page 2 is the first child's, the only one with test points.
    const QImage image = page(2);
    ASSERT_FALSE(image.isNull());
    std::vector<Blob> lessons = blobsOf(image, platform::chartColour(ProgressPoint::Kind::Lesson));
    std::vector<Blob> pre = blobsOf(image, platform::chartColour(ProgressPoint::Kind::PreTest));
    std::vector<Blob> post = blobsOf(image, platform::chartColour(ProgressPoint::Kind::PostTest));
    // Each kind once in the legend, above the plot: the topmost of its colour.
    ASSERT_EQ(lessons.size(), 3u);
    ASSERT_EQ(pre.size(), 2u);
    ASSERT_EQ(post.size(), 2u);
    // A smaller y is higher on the page, so after sorting, the first blob of each colour is the
    // legend swatch and is dropped.
    auto byHeight = [](const Blob& a, const Blob& b) { return a.y < b.y; };
    for (auto* blobs : {&lessons, &pre, &post}) {
        std::sort(blobs->begin(), blobs->end(), byHeight);
        blobs->erase(blobs->begin());
    }
    std::sort(lessons.begin(), lessons.end(),
              [](const Blob& a, const Blob& b) { return a.x < b.x; });
    const Blob start = pre[0];
    const Blob end = post[0];
    ASSERT_GT(end.x - start.x, 300); // the chart spans the page
    ASSERT_GT(start.y - end.y, 300); // 0 % below 100 %
    // 3 pixels at 144 dpi is about half a millimetre.
    const double tolerance = 3;
    // If start.x were 100 and end.x 900, the lessons would be expected at x 300 and 700. y follows
    // the same fractions from the 0 % height toward the 100 % height.
    EXPECT_NEAR(lessons[0].x, start.x + (end.x - start.x) * 0.25, tolerance);
    EXPECT_NEAR(lessons[1].x, start.x + (end.x - start.x) * 0.75, tolerance);
    EXPECT_NEAR(lessons[0].y, start.y + (end.y - start.y) * 0.25, tolerance);
    EXPECT_NEAR(lessons[1].y, start.y + (end.y - start.y) * 0.75, tolerance);
    // Pages without a chart draw no point.
    EXPECT_TRUE(blobsOf(page(3), platform::chartColour(ProgressPoint::Kind::Lesson)).empty());
    // Pages 3 and 4 belong to the unreadable child and the child without tests.
    EXPECT_TRUE(blobsOf(page(4), platform::chartColour(ProgressPoint::Kind::PreTest)).empty());
}

TEST_F(ProgressPdfTest, PaperFollowsTheLocale) {
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::English, QLocale::UnitedStates)),
              platform::ReportPaper::Letter);
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::English, QLocale::UnitedKingdom)),
              platform::ReportPaper::A4);
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::German, QLocale::Germany)),
              platform::ReportPaper::A4);
    // The file from SetUp was written on A4 paper.
    EXPECT_NE(run("pdfinfo " + quoted(pdf)).find("(A4)"), std::string::npos);
    const fs::path letter = root / "letter.pdf";
    ASSERT_TRUE(
        platform::writeProgressPdf(fixture(""), letter.string(), platform::ReportPaper::Letter));
    // 612 x 792 points is 8.5 by 11 inches at 72 points per inch.
    EXPECT_NE(run("pdfinfo " + quoted(letter)).find("612 x 792"), std::string::npos);
}

// A report that cannot be written says so, and leaves what was in its place.
TEST_F(ProgressPdfTest, AFailedWriteLeavesTheOldFile) {
    // An existing folder at the target path makes the write fail, and the folder must remain
    // afterwards.
    const fs::path folder = root / "a folder";
    fs::create_directory(folder);
    EXPECT_FALSE(
        platform::writeProgressPdf(fixture(""), folder.string(), platform::ReportPaper::A4));
    EXPECT_TRUE(fs::is_directory(folder));
    // A target whose parent folder does not exist must fail as well.
    EXPECT_FALSE(platform::writeProgressPdf(fixture(""), (root / "none/x.pdf").string(),
                                            platform::ReportPaper::A4));
}
