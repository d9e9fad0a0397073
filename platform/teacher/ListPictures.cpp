/*
 * Makes the pictures of a teacher's list as PNG bytes: a white square with a pastel disc whose
 * colour follows the word. The disc holds either an emoji drawn from a colour font and fitted
 * inside it, or a user's picture scaled to cover the disc and clipped to it. EmojiFinder loads a
 * tab-separated table of code points with words for each list language, folds the words for search
 * that ignores accents and case, and ranks rows against a query; name gives a row's word for a
 * language. pictureFromFile checks a file's size and format before it goes through framedPicture.
 */
#include "platform/teacher/ListPictures.h"

#include "platform/teacher/TeacherListData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The media set's pastels, chosen by the CRC-32 of the word's UTF-8 bytes (words.py).
constexpr QRgb kPastels[] = {qRgb(255, 226, 232), qRgb(255, 233, 208), qRgb(255, 246, 196),
                             qRgb(220, 245, 214), qRgb(214, 238, 255), qRgb(234, 224, 255)};
constexpr double kDiscRadius = 58;
// An emoji's visible part fits a square inside the disc, with a margin like the media set's.
constexpr int kEmojiSide = 80;

// Bitwise reflected CRC-32: 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in only then, without a branch.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QImage frameFor(const std::string& word) {
    QImage image(kListPictureSize, kListPictureSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The word is hashed as UTF-8 and the remainder by 6 picks the pastel, so a word keeps its
    // colour wherever it is drawn.
    painter.setBrush(QColor(kPastels[crc32(utf8FromLatin1(word)) % std::size(kPastels)]));
    painter.drawEllipse(QPointF(60, 60), kDiscRadius, kDiscRadius);
    return image;
}

std::string pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converted to RGB32 first, so the PNG carries no alpha.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Accents and letter case do not matter to a search: "fusee" finds "fusée".
QString folded(const QString& text) {
    QString out;
    // Form D splits an accented letter into its base and a combining mark, and the marks are
    // dropped: "Fusée" becomes "fusee".
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    return out;
}

int languageIndex(const std::string& language) {
    const auto& all = listLanguages();
    for (size_t i = 0; i < all.size(); ++i)
        if (language == all[i].code)
            return int(i);
    // An unknown code falls back to column 0, the column that find searches second.
    return 0;
}

} // namespace

EmojiFinder::EmojiFinder(const std::string& tablePath) {
    QFile file(QString::fromStdString(tablePath));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    // A table that is missing or cannot be read leaves rows_ empty, and find and name then find
    // nothing.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // A line needs the code points plus one field for each list language; the trailing empty
        // line and any line with another count are skipped.
        if (fields.size() != int(listLanguages().size()) + 1)
            continue;
        Row row;
        row.codePoints = fields[0].toStdString();
        for (int i = 1; i < fields.size(); ++i) {
            // Column i of row.words holds field i + 1, the words of listLanguages()[i], split at
            // '|' and folded now so that searches compare folded forms only.
            std::vector<std::string>& words = row.words.emplace_back();
            for (const QByteArray& word : fields[i].split('|'))
                words.push_back(folded(QString::fromUtf8(word)).toStdString());
        }
        rows_.push_back(std::move(row));
    }
}

std::vector<std::string> EmojiFinder::find(const std::string& query, const std::string& language,
                                           size_t most) const {
    // The query is trimmed and folded in the same way as the table; a blank query finds nothing.
    const std::string wanted = folded(QString::fromUtf8(query.c_str()).trimmed()).toStdString();
    if (wanted.empty())
        return {};
    std::vector<std::pair<int, size_t>> ranked; // (rank, row)
    const int languages[] = {languageIndex(language), 0};
    for (size_t r = 0; r < rows_.size(); ++r) {
        // Ranks: 0 when the first word matches exactly, 1 when another word does, 2 when a word
        // starts with the query, and 3 when a word contains it; matches in column 0 add 4. A
        // French query "chat" equal to a row's first French word ranks 0, and the same row found
        // only through the English "chatter" ranks 6. 100 means no match.
        int best = 100;
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::string>& words = rows_[r].words[size_t(languages[pass])];
            for (size_t w = 0; w < words.size(); ++w) {
                const std::string& word = words[w];
                int rank = 100;
                if (word == wanted)
                    rank = w == 0 ? 0 : 1;
                else if (word.rfind(wanted, 0) == 0)
                    rank = 2;
                else if (word.find(wanted) != std::string::npos)
                    rank = 3;
                best = std::min(best, rank + pass * 4); // English after the list's language
            }
        }
        if (best < 100)
            ranked.emplace_back(best, r);
    }
    // stable_sort keeps table order among equal ranks, so ties come out in the table's order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> found;
    // At most `most` rows are returned, best first.
    for (size_t i = 0; i < ranked.size() && found.size() < most; ++i)
        found.push_back(rows_[ranked[i].second].codePoints);
    return found;
}

std::string EmojiFinder::name(const std::string& codePoints, const std::string& language) const {
    for (const Row& row : rows_) {
        if (row.codePoints != codePoints)
            continue;
        // The row's first word in the list's language, or its first word in column 0 when that is
        // empty; code points not in the table give "".
        const std::string& own = row.words[size_t(languageIndex(language))][0];
        return own.empty() ? row.words[0][0] : own;
    }
    return "";
}

std::string emojiPicture(const std::string& codePoints, const std::string& word) {
    QString text;
    // Code points are hex numbers separated by spaces; "1F44B 1F3FD", for example, gives two
    // characters that are drawn as one text.
    for (const QString& code : QString::fromStdString(codePoints).split(' ', Qt::SkipEmptyParts))
        text += QString::fromUcs4(
            std::array<char32_t, 1>{char32_t(code.toUInt(nullptr, 16))}.data(), 1);
    // Drawn large, cropped to what shows, then scaled into the disc.
    QImage drawn(200, 200, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        QFont font(QStringLiteral("Noto Color Emoji"));
        font.setPixelSize(109);
        painter.setFont(font);
        painter.drawText(drawn.rect(), Qt::AlignCenter, text);
    }
    int left = drawn.width(), top = drawn.height(), right = -1, bottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // Alpha above 96 bounds the visible part, so the faint antialiased edge does not widen
            // the crop; when no pixel passes, there is no picture.
            if (qAlpha(line[x]) > 96) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return "";
    // Scaled to fit an 80-pixel square with its proportions kept, then centred in the frame.
    const QImage emoji =
        drawn.copy(left, top, right - left + 1, bottom - top + 1)
            .scaled(kEmojiSide, kEmojiSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage image = frameFor(word);
    QPainter painter(&image);
    painter.drawImage((kListPictureSize - emoji.width()) / 2,
                      (kListPictureSize - emoji.height()) / 2, emoji);
    painter.end();
    return pngOf(image);
}

std::string framedPicture(const std::string& bytes, const std::string& word, bool keepFramed) {
    QImage source;
    if (!source.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size())))
        return "";
    // When asked, a picture that already has the list's size is kept as it is and only re-encoded,
    // without a new frame.
    if (keepFramed && source.width() == kListPictureSize && source.height() == kListPictureSize)
        return pngOf(source);
    QImage image = frameFor(word);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath disc;
    disc.addEllipse(QPointF(60, 60), kDiscRadius, kDiscRadius);
    painter.setClipPath(disc);
    // Scaled to cover the disc's 116-pixel square: a 400 x 200 picture becomes 232 x 116, is
    // centred, and the clip cuts away whatever falls outside the disc.
    const QImage scaled = source.scaled(int(2 * kDiscRadius), int(2 * kDiscRadius),
                                        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage((kListPictureSize - scaled.width()) / 2,
                      (kListPictureSize - scaled.height()) / 2, scaled);
    painter.end();
    return pngOf(image);
}

std::string pictureFromFile(const std::string& path, const std::string& word,
                            std::string& problem) {
    const QString qpath = QString::fromStdString(path);
    const QFileInfo info(qpath);
    const QString shown = info.fileName();
    // The checks run in order: a readable file, then the size limit before anything is read, then
    // the format.
    if (!info.isFile()) {
        problem = "\"" + shown.toStdString() + "\" is not a file that can be read.";
        return "";
    }
    if (info.size() > kMostPictureFileBytes) {
        problem = "\"" + shown.toStdString() + "\" is larger than 20 MB; choose a smaller picture.";
        return "";
    }
    QFile file(qpath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    // QImageReader guesses the format from the bytes, not the file's name; a file that could not
    // be opened leaves bytes empty and is reported as not a picture.
    QImageReader reader(&buffer);
    static const QStringList formats = {"png", "jpeg", "jpg", "gif", "bmp"};
    if (bytes.isEmpty() || !formats.contains(QString::fromLatin1(reader.format()))) {
        problem = "\"" + shown.toStdString() +
                  "\" is not a picture (PNG, JPEG, GIF or BMP); choose another file.";
        return "";
    }
    // keepFramed is false, so a chosen file is always framed anew.
    std::string png =
        framedPicture(std::string(bytes.constData(), size_t(bytes.size())), word, false);
    if (png.empty())
        problem = "\"" + shown.toStdString() + "\" could not be read as a picture.";
    return png;
}

} // namespace platform
