// A read-only byte stream over a data file with the meaning of the C
// library's formatted input on a text stream ("%lf", "%c" and the end-of-file
// indicator), built for speed: the file is read in large blocks and numbers
// are converted with std::from_chars, so memory stays bounded however long
// the file is.
//
// What it keeps from the C library, exactly as glibc's fscanf does it:
// - a number read skips leading white space (" \t\n\v\f\r"), then takes the
//   longest run of characters that can still continue a number (sign,
//   digits, one ".", an exponent with its sign, "0x" hex digits with a "p"
//   exponent, "inf", "infinity", "nan"), and converts its longest valid
//   prefix; the characters taken are consumed even when the read fails;
// - the end-of-file indicator is set by any attempt to take a character
//   beyond the last one, including the look-ahead that ends a number which
//   is the very last thing in the file;
// - CR LF reads as LF (a lone CR stays a character, and counts as white
//   space for numbers).
// What it does not do: honour the byte 0x1A as an end of file (a Linux text
// stream does not), follow the process locale (the decimal separator is
// always "."), or write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace gridtint {

class DataStream {
public:
    DataStream() = default;
    ~DataStream();
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Opens the file for reading; false when it cannot be opened.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();

    // One "%lf" conversion. Returns 1 with value set when a number was read,
    // 0 when the characters at hand cannot form one (value unchanged), and
    // -1 when the end of the file came before any character of a number.
    int readDouble(double& value);

    // One "%c" conversion: the next character (0..255), or -1 at the end of
    // the file (which sets the end-of-file indicator).
    int readChar();

    // The end-of-file indicator.
    bool eof() const { return eof_; }

private:
    bool refill();
    bool ensure(std::size_t n);
    int peekSlow();
    int readDoubleSlow(double& value);

    std::FILE* file_ = nullptr;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool pendingCr_ = false;  // a CR held back until the next block shows what follows it
    bool atEnd_ = false;      // the file has no bytes left beyond buf_[end_)
    bool eof_ = false;
};

}  // namespace gridtint
