#include "data/data_stream.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "platform/cfile.h"

namespace gridtint {

namespace {

char lower(int c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }
bool isHexDigit(int c) { return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f'); }

// The C library's own conversion in the "C" locale, for the rare tokens the
// fast path leaves alone (hex, inf, nan, out of range): it is what fscanf
// itself calls, so the values agree to the bit, whatever locale the window
// program has set.
double convertC(const std::string& token, bool& ok) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* endp = nullptr;
    double v = strtod_l(token.c_str(), &endp, cLocale);
    ok = endp != token.c_str();
    return v;
}

}  // namespace

bool DataStream::open(const std::string& path) {
    close();
    file_ = openFileToRead(path, "rb");
    if (!file_) return false;
    std::setvbuf(file_, nullptr, _IONBF, 0);  // we read whole blocks ourselves
    buf_.resize(block_ + 1);  // a block and a CR held over from the one before
    pos_ = end_ = 0;
    heldCr_ = fileDone_ = eof_ = failed_ = false;
    return true;
}

void DataStream::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    pos_ = end_ = 0;
}

// Reads the next block, translating CR LF to LF. Called only once every
// buffered character has been taken. Returns false when the file has
// nothing more to give.
bool DataStream::refill() {
    if (!file_) return false;
    pos_ = end_ = 0;
    while (!fileDone_ || heldCr_) {
        if (heldCr_) {
            buf_[end_++] = '\r';
            heldCr_ = false;
        }
        std::size_t got = 0;
        if (!fileDone_) {
            got = std::fread(buf_.data() + end_, 1, block_, file_);
            if (got < block_) {
                fileDone_ = true;
                failed_ = std::ferror(file_) != 0;
            }
        }
        std::size_t stop = end_ + got;
        // Drop every CR that a LF follows; a CR ending the block waits for
        // the next one unless the file is done.
        char* base = buf_.data();
        if (char* cr = static_cast<char*>(std::memchr(base, '\r', stop))) {
            std::size_t w = static_cast<std::size_t>(cr - base);
            for (std::size_t r = w; r < stop; ++r) {
                char c = base[r];
                if (c == '\r') {
                    if (r + 1 < stop) {
                        if (base[r + 1] == '\n') continue;
                    } else if (!fileDone_) {
                        heldCr_ = true;
                        continue;
                    }
                }
                base[w++] = c;
            }
            stop = w;
        }
        end_ = stop;
        if (end_ > 0) return true;
    }
    return false;
}

int DataStream::peek() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_]);
    if (eof_ || failed_) return -1;
    if (!refill()) {
        // A read error is not the end of the file: as on a failing C
        // stream, reads fail from here on and the indicator stays clear, so
        // the readers report an error instead of a file cut short.
        if (!failed_) eof_ = true;
        return -1;
    }
    return static_cast<unsigned char>(buf_[pos_]);
}

// Follows glibc's scanning of a "%lf" field one character at a time: a
// character that cannot continue the number is left in the stream, except
// inside "nan" and "inf"/"infinity", where the mismatching character is
// taken as well before the read fails.
int DataStream::readDoubleSlow(double& value) {
    int c;
    do {
        c = peek();
        if (c < 0) return -1;
        if (!isSpace(static_cast<char>(c))) break;
        ++pos_;
    } while (true);

    std::string& tok = token_;
    tok.clear();
    auto take = [&](int ch) {
        tok.push_back(static_cast<char>(ch));
        ++pos_;
    };
    // Takes the next character when it is `want` (any case); a mismatch is
    // consumed too, and then the read fails.
    auto expect = [&](char want) {
        int ch = peek();
        if (ch < 0) return false;
        ++pos_;
        if (lower(ch) != want) return false;
        tok.push_back(static_cast<char>(ch));
        return true;
    };

    bool gotSign = false;
    if (c == '-' || c == '+') {
        take(c);
        gotSign = true;
        c = peek();
        if (c < 0) return 0;
    }
    if (lower(c) == 'n') {
        take(c);
        if (!expect('a') || !expect('n')) return 0;
    } else if (lower(c) == 'i') {
        take(c);
        if (!expect('n') || !expect('f')) return 0;
        c = peek();
        if (c >= 0 && lower(c) == 'i') {
            take(c);
            for (char want : {'n', 'i', 't', 'y'})
                if (!expect(want)) return 0;
        }
    } else {
        bool hex = false;
        bool gotDigit = false, gotDot = false, gotE = false;
        char expChar = 'e';
        if (c == '0') {
            take(c);
            c = peek();
            if (c >= 0 && lower(c) == 'x') {
                take(c);
                hex = true;
                expChar = 'p';
                c = peek();
            } else {
                gotDigit = true;
            }
        }
        while (c >= 0) {
            if (isDigit(static_cast<char>(c))) {
                gotDigit = true;
            } else if (!gotE && hex && isHexDigit(c)) {
                gotDigit = true;
            } else if (gotE && lower(tok.back()) == expChar && (c == '-' || c == '+')) {
            } else if (gotDigit && !gotE && lower(c) == expChar) {
                gotE = gotDot = true;
            } else if (!gotDot && c == '.') {
                gotDot = true;
            } else {
                break;
            }
            take(c);
            c = peek();
        }
        std::size_t prefix = (gotSign ? 1u : 0u) + (hex ? 2u : 0u);
        if (tok.size() == (gotSign ? 1u : 0u) || (hex && tok.size() == prefix)) return 0;
        if (!hex) {
            const char* b = tok.data() + (tok[0] == '+' ? 1 : 0);
            auto r = std::from_chars(b, tok.data() + tok.size(), value_);
            if (r.ec == std::errc()) {
                value = value_;
                return 1;
            }
            if (r.ec == std::errc::invalid_argument) return 0;
        }
    }
    bool ok = false;
    double v = convertC(tok, ok);
    if (!ok) return 0;
    value = v;
    return 1;
}

}  // namespace gridtint
