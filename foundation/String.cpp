// Every change builds a new buffer of exactly length + 1 bytes and then swaps it in, so the
// source of a change may be this string's own text (s.assign(s.text() + 1)) without harm.

#include "foundation/String.h"

#include "foundation/BoundedFormat.h"
#include "foundation/CaseFold.h"
#include "foundation/LooksLike.h"

#include <cstdarg>
#include <cstring>

namespace {

// A terminated buffer of count characters, copied from bytes, or zeroed when bytes is null.
std::unique_ptr<char[]> makeBuffer(const char* bytes, int32_t count) {
    auto buffer = std::make_unique<char[]>(size_t(count) + 1);
    if (bytes != nullptr && count > 0) {
        std::memcpy(buffer.get(), bytes, size_t(count));
    }
    buffer[size_t(count)] = 0;
    return buffer;
}

int32_t textLength(const char* text) {
    return text ? int32_t(std::strlen(text)) : 0;
}

// The letter a Latin-1 capital is written with, for sorting: "ÀÁÂÃÄÅ" sort as "A".
uint8_t baseLetter(uint8_t capital) {
    // 0xC0 to 0xDF after folding; 0 where the character has no single base letter.
    static const char kBase[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTS";
    if (capital >= 0xC0 && capital <= 0xDF && kBase[capital - 0xC0] != '\0')
        return uint8_t(kBase[capital - 0xC0]);
    return capital;
}

// Both texts, folded by `fold`, compared as unsigned bytes.
template <typename Fold> int32_t compareFolded(const char* mine, const char* theirs, Fold fold) {
    theirs = theirs ? theirs : "";
    for (size_t i = 0;; ++i) {
        const int32_t difference = int32_t(fold(mine[i])) - int32_t(fold(theirs[i]));
        if (difference != 0 || mine[i] == 0)
            return difference;
    }
}

} // namespace

// 0xE0 to 0xFE are the small letters with accents, but for the division sign.
uint8_t foldCase(char c) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
        return uint8_t(byte - 0x20);
    return byte;
}

String::String() : text_(makeBuffer(nullptr, 0)) {}

String::String(const char* text) : String() {
    assign(text);
}

String::String(const String& other) : String() {
    assign(other);
}

String::String(String&& other) noexcept : length_(other.length_), text_(std::move(other.text_)) {
    // The moved-from string stays a valid empty string.
    other.text_ = makeBuffer(nullptr, 0);
    other.length_ = 0;
}

String& String::operator=(const String& other) {
    assign(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        text_ = std::move(other.text_);
        length_ = other.length_;
        other.text_ = makeBuffer(nullptr, 0);
        other.length_ = 0;
    }
    return *this;
}

String::~String() = default;

void String::replace(const char* bytes, int32_t count) {
    if (count < 0 || bytes == nullptr) {
        count = 0;
    }
    text_ = makeBuffer(bytes, count);
    length_ = count;
}

// ---- Reading

char String::charAt(int32_t position) const {
    return (position >= 0 && position < length_) ? text_[size_t(position)] : 0;
}

int32_t String::countOf(char c) const {
    int32_t count = 0;
    for (int32_t i = 0; i < length_; ++i) {
        count += text_[size_t(i)] == c ? 1 : 0;
    }
    return count;
}

int32_t String::indexOfNth(char c, int32_t n) const {
    if (n < 0) {
        return -1;
    }
    for (int32_t i = 0; i < length_; ++i) {
        if (text_[size_t(i)] == c && n-- == 0) {
            return i;
        }
    }
    return length_;
}

int32_t String::compareNoCase(const char* text) const {
    return compareFolded(text_.get(), text, foldCase);
}

int32_t String::compareForSorting(const char* text) const {
    const int32_t letters =
        compareFolded(text_.get(), text, [](char c) { return baseLetter(foldCase(c)); });
    return letters != 0 ? letters : compareNoCase(text);
}

bool looksLike(const char* mine, const char* text) {
    mine = mine ? mine : "";
    text = text ? text : "";
    for (;;) {
        while (*mine == ' ')
            ++mine;
        while (*text == ' ')
            ++text;
        if (baseLetter(foldCase(*mine)) != baseLetter(foldCase(*text)))
            return false;
        if (*mine == 0)
            return true;
        ++mine;
        ++text;
    }
}

// ---- Changing

void String::assign(const char* text) {
    replace(text, textLength(text));
}

void String::assign(const String& other) {
    if (this != &other) {
        replace(other.text(), other.length());
    }
}

void String::assign(const char* bytes, int32_t count) {
    replace(bytes, count);
}

void String::assignPart(const char* text, int32_t offset, int32_t count) {
    // The source is a C string: never read past its terminator, whatever offset and count say.
    if (text == nullptr || offset < 0 || count <= 0 ||
        int32_t(strnlen(text, size_t(offset))) < offset) {
        replace(nullptr, 0);
        return;
    }
    replace(text + offset, int32_t(strnlen(text + offset, size_t(count))));
}

void String::append(char c) {
    auto buffer = makeBuffer(nullptr, length_ + 1);
    std::memcpy(buffer.get(), text_.get(), size_t(length_));
    buffer[size_t(length_)] = c;
    text_ = std::move(buffer);
    ++length_;
}

void String::append(const char* text) {
    const int32_t extra = textLength(text);
    if (extra == 0) {
        return;
    }
    auto buffer = makeBuffer(nullptr, length_ + extra);
    std::memcpy(buffer.get(), text_.get(), size_t(length_));
    std::memcpy(buffer.get() + length_, text, size_t(extra));
    text_ = std::move(buffer);
    length_ += extra;
}

void String::append(const String& other) {
    // Copied first: other may be this string.
    const String copy(other.text());
    append(copy.text());
}

void String::appendUtf8(uint32_t code) {
    if (code < 0x80) {
        append(char(code));
        return;
    }
    char bytes[5] = {};
    if (code < 0x800) {
        bytes[0] = char(0xC0 | (code >> 6));
        bytes[1] = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[0] = char(0xE0 | (code >> 12));
        bytes[1] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = char(0x80 | (code & 0x3F));
    } else {
        bytes[0] = char(0xF0 | ((code >> 18) & 0x07));
        bytes[1] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = char(0x80 | (code & 0x3F));
    }
    append(bytes);
}

void String::insertChar(int32_t position, char c) {
    if (position < 0 || position > length_) {
        return;
    }
    auto buffer = makeBuffer(nullptr, length_ + 1);
    std::memcpy(buffer.get(), text_.get(), size_t(position));
    buffer[size_t(position)] = c;
    std::memcpy(buffer.get() + position + 1, text_.get() + position, size_t(length_ - position));
    text_ = std::move(buffer);
    ++length_;
}

void String::erase(int32_t position, int32_t count) {
    if (position < 0 || position >= length_ || count <= 0) {
        return;
    }
    if (count > length_ - position) {
        count = length_ - position;
    }
    auto buffer = makeBuffer(nullptr, length_ - count);
    std::memcpy(buffer.get(), text_.get(), size_t(position));
    std::memcpy(buffer.get() + position, text_.get() + position + count,
                size_t(length_ - position - count));
    text_ = std::move(buffer);
    length_ -= count;
}

void String::clear() {
    replace(nullptr, 0);
}

void String::keep(int32_t position, int32_t count) {
    // Keeping from the very end leaves nothing (the text after a final separator is empty).
    if (position < 0 || position > length_) {
        return;
    }
    if (count < 0) {
        count = 0;
    }
    if (count > length_ - position) {
        count = length_ - position;
    }
    replace(text_.get() + position, count);
}

void String::keepFrom(int32_t position) {
    keep(position, length_ - position);
}

void String::format(const char* format, ...) {
    FormatBuffer buffer;
    va_list arguments;
    va_start(arguments, format);
    boundedFormat(buffer, format, arguments);
    va_end(arguments);
    assign(buffer);
}

void String::trim(char c) {
    int32_t first = 0;
    int32_t end = length_;
    while (first < end && text_[size_t(first)] == c) {
        ++first;
    }
    while (end > first && text_[size_t(end - 1)] == c) {
        --end;
    }
    if (first != 0 || end != length_) {
        replace(text_.get() + first, end - first);
    }
}

// ---- Fields

namespace {

// Where field n of text starts and ends (end excluded); false when there is no field n.
bool fieldBounds(const String& text, char separator, int32_t n, int32_t& start, int32_t& end) {
    if (n < 0 || n > text.countOf(separator)) {
        return false;
    }
    start = n == 0 ? 0 : text.indexOfNth(separator, n - 1) + 1;
    end = text.indexOfNth(separator, n);
    return true;
}

} // namespace

void String::field(const String& source, char separator, int32_t n) {
    int32_t start = 0;
    int32_t end = 0;
    if (!fieldBounds(source, separator, n, start, end)) {
        clear();
        return;
    }
    replace(source.text() + start, end - start); // safe when source is this string
}

void String::takeField(String& destination, char separator, int32_t n) {
    int32_t start = 0;
    int32_t end = 0;
    if (!fieldBounds(*this, separator, n, start, end)) {
        if (&destination != this) {
            destination.clear();
        }
        return;
    }
    String taken;
    taken.assign(text_.get() + start, end - start);
    if (end < length_) {
        erase(start, end - start + 1); // the field and the separator after it
    } else if (start > 0) {
        erase(start - 1, end - start + 1); // the last field and the separator before it
    } else {
        clear(); // a lone field
    }
    destination = std::move(taken);
}
