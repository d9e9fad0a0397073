#pragma once
// The application's counted text. Characters are bytes, read as Latin-1 (ISO 8859-1) wherever
// they are shown or compared; the text is always terminated, so callers may use it as a C string.
// Every operation ignores positions out of range instead of failing, and no operation ever writes
// outside the buffer it owns.

#include <cstdint>
#include <memory>

class String {
  public:
    String();
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    ~String();

    // ---- Reading
    int32_t length() const { return length_; }
    const char* text() const { return text_.get(); }
    char charAt(int32_t position) const;
    int32_t countOf(char c) const;
    int32_t indexOfNth(char c, int32_t n) const;
    // Comparison without regard to letter case (ASCII and the Latin-1 letters with accents, so
    // "zoë" equals "ZOË"): receiver minus text, as unsigned bytes after folding.
    int32_t compareNoCase(const char* text) const;
    // The order of a class list: letters with accents sort with their base letter ("Émile"
    // among the E), then compareNoCase decides. 0 exactly when compareNoCase gives 0.
    int32_t compareForSorting(const char* text) const;

    // ---- Changing
    void assign(const char* text);
    void assign(const String& other);
    void assign(const char* bytes, int32_t count);
    void assignPart(const char* text, int32_t offset, int32_t count);
    void append(char c);
    void append(const char* text);
    void append(const String& other);
    // The UTF-8 bytes of a Unicode code point (for file names and for naming a character that
    // Latin-1 lacks).
    void appendUtf8(uint32_t code);
    void insertChar(int32_t position, char c);
    void erase(int32_t position, int32_t count);
    void clear();
    void keep(int32_t position, int32_t count);
    void keepFrom(int32_t position);
    // printf into 256 characters at most (255 kept).
    void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void trim(char c);

    // ---- Comma (or any separator) fields
    void field(const String& source, char separator, int32_t n);
    void takeField(String& destination, char separator, int32_t n);

  private:
    void replace(const char* bytes, int32_t count);

    int32_t length_ = 0;
    std::unique_ptr<char[]> text_;
};
