/*
 * Decodes bytes as strict UTF-8 and falls back to Latin-1 when the decoder reports any error.
 */
#include "platform/pictures/DisplayText.h"

#include <QStringDecoder>

namespace platform {

QString displayText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Stateless, so each call starts fresh and no partial sequence carries over.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

} // namespace platform
