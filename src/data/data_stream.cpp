#include "data/data_stream.h"

#include <algorithm>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>
#include <sys/stat.h>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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


// Every power of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

std::uint64_t load8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// How many of the eight bytes in x (the first in the lowest byte) lead as
// decimal digits. A byte's high nibble must be 3, and stay 3 after adding 6;
// a carry out of a byte only disturbs the bytes after it.
int leadingDigits(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    std::uint64_t bad = ((x & kHigh) ^ kThrees) | (((x + 0x0606060606060606ull) & kHigh) ^ kThrees);
    return bad ? __builtin_ctzll(bad) / 8 : 8;
}

// The value of the first n (0..8) digits in x: shifted up so that zeros lead,
// then paired, quadrupled and joined by multiplication.
std::uint64_t digitsValue(std::uint64_t x, int n) {
    if (n == 0) return 0;
    std::uint64_t d = (x & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    return (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// Takes a run of digits at t into w, eight at a time; returns their count.
// The run ends before `limit`, which is white space.
[[gnu::always_inline]] inline std::ptrdiff_t takeDigits(const char*& t, std::uint64_t& w) {
    const char* start = t;
    for (;;) {
        std::uint64_t x = load8(t);
        int n = leadingDigits(x);
        if (n == 0) return t - start;
        w = w * kPow10Int[n] + digitsValue(x, n);
        t += n;
        if (n < 8) return t - start;
    }
}

// The number at p as readDouble's quick path takes it: it must start like a
// number and end at white space before e. Returns the end of the number, or
// null when the quick path would not take it. A decimal of at most 19
// digits without exponent whose digits fit 53 bits is one exact integer
// divided by an exact power of ten, which IEEE division rounds correctly,
// as std::from_chars does: the bits are the same, for a fraction of the work.
// Reads up to 8 bytes past a digit run, which the buffer's padding allows.
const char* plainNumber(const char* p, const char* e, double& v) {
    const char c = p[0];
    if (!(DataStream::isDigit(c) || c == '.' ||
          (c == '-' && (DataStream::isDigit(p[1]) || p[1] == '.'))))
        return nullptr;
    const char* t = p + (c == '-' ? 1 : 0);
    // The usual shape first: at most seven digits on either side of the point.
    const std::uint64_t a = load8(t);
    const int whole = leadingDigits(a);
    if (whole < 8) {
        if (t[whole] == '.') {
            const std::uint64_t b = load8(t + whole + 1);
            const int fraction = leadingDigits(b);
            const char* end = t + whole + 1 + fraction;
            if (fraction < 8 && (whole | fraction) && end < e && DataStream::isSpace(*end)) {
                std::uint64_t w = digitsValue(a, whole) * kPow10Int[fraction] + digitsValue(b, fraction);
                if (w <= (std::uint64_t(1) << 53)) {
                    double m = static_cast<double>(w) / kExactPow10[fraction];
                    v = c == '-' ? -m : m;
                    return end;
                }
            }
        } else if (whole && t + whole < e && DataStream::isSpace(t[whole])) {
            double m = static_cast<double>(digitsValue(a, whole));
            v = c == '-' ? -m : m;
            return t + whole;
        }
    }
    std::uint64_t w = 0;
    std::ptrdiff_t digits = takeDigits(t, w), fraction = 0;
    if (*t == '.') {
        ++t;
        fraction = takeDigits(t, w);
        digits += fraction;
    }
    // w wrapped if more than 19 digits were taken; those go the long way.
    if (digits > 0 && digits <= 19 && w <= (std::uint64_t(1) << 53) && t < e && DataStream::isSpace(*t)) {
        double m = static_cast<double>(w);
        m = fraction ? m / kExactPow10[fraction] : m;
        v = c == '-' ? -m : m;
        return t;
    }
    auto r = std::from_chars(p, e, v);
    if (r.ec != std::errc() || r.ptr >= e || !DataStream::isSpace(*r.ptr)) return nullptr;
    return r.ptr;
}

}  // namespace

// Helper threads that each convert one part of a run while the reading
// thread converts the first.
class DataStream::Workers {
public:
    explicit Workers(int helpers) {
        // A thread that cannot be started only means fewer parts.
        try {
            for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { serve(i + 1); });
        } catch (const std::system_error&) {
        }
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int size() const { return static_cast<int>(threads_.size()) + 1; }

    // job(1..size()-1) on the helpers, returning at once; wait() returns
    // when they are done. job must live until then.
    void start(const std::function<void(int)>& job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &job;
            busy_ = static_cast<int>(threads_.size());
            ++round_;
        }
        wake_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

    // job(0) here and job(1..size()-1) on the helpers; returns when all ran.
    void run(const std::function<void(int)>& job) {
        start(job);
        job(0);
        wait();
    }

private:
    void serve(int index) {
        unsigned seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_) return;
                seen = round_;
                job = job_;
            }
            (*job)(index);
            std::lock_guard<std::mutex> lock(m_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    unsigned round_ = 0;
    int busy_ = 0;
    bool stop_ = false;
};


DataStream::DataStream(std::size_t blockSize, BulkOptions bulk)
    : block_(std::clamp<std::size_t>(blockSize, 1, std::size_t(1) << 30)), bulk_(bulk) {
    if (bulk_.threads <= 0) bulk_.threads = static_cast<int>(std::thread::hardware_concurrency());
    bulk_.threads = std::clamp(bulk_.threads, 1, DataStream::kMaxThreads);
    bulk_.runBytes = std::clamp<std::size_t>(bulk_.runBytes, 2, std::size_t(1) << 24);
    nextJob_ = [this](int k) { convertRun(nextRuns_[k]); };
}

DataStream::~DataStream() {
    close();
    delete workers_;
}

bool DataStream::stamp(FileStamp& out) const {
    struct stat st;
    if (!file_ || ::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = static_cast<unsigned long long>(st.st_dev);
    out.inode = static_cast<unsigned long long>(st.st_ino);
    out.size = static_cast<long long>(st.st_size);
    out.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    out.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return true;
}

void DataStream::convertRun(Run& run) {
    const char* base = buf_.get();
    const char* p = base + run.from;
    const char* limit = base + run.to;
    const char* e = base + end_;
    double* vals = vals_.get() + run.first;
    std::uint32_t* ends = ends_.get() + run.first;
    std::size_t n = 0;
    for (;;) {
        while (p < limit && isSpace(*p)) ++p;
        if (p >= limit) {
            run.whole = true;
            break;
        }
        const char* q = plainNumber(p, e, vals[n]);
        if (!q) break;
        ends[n++] = static_cast<std::uint32_t>(q - base);
        p = q;
    }
    run.n = n;
}

// The last white space of the block within a run's reach from `from`, or
// `from` when there is none: a number needs one after it to be known as
// ended.
std::size_t DataStream::runEnd(std::size_t from) const {
    std::size_t to = std::min(end_, from + bulk_.runBytes);
    if (to <= from) return from;
    do {
        --to;
    } while (to > from && !isSpace(buf_[to]));
    return to;
}

// Splits from..to at white space into `parts` parts whose lengths follow
// the weights (firstWeight for the first part, otherWeight for each other),
// with their values going to the given bank.
void DataStream::planRuns(Run* runs, int parts, std::size_t from, std::size_t to, std::size_t firstWeight,
                          std::size_t otherWeight, int bank) const {
    const std::size_t total = firstWeight + otherWeight * static_cast<std::size_t>(parts - 1);
    const std::size_t start = from;
    // Each part ends at white space; a part of k bytes holds at most k / 2 + 1
    // numbers, each needing a character and a blank after it.
    std::size_t first = static_cast<std::size_t>(bank) * bankSize_;
    for (int k = 0; k < parts; ++k) {
        std::size_t stop = to;
        if (k + 1 < parts) {
            std::size_t weight = firstWeight + otherWeight * static_cast<std::size_t>(k);
            stop = std::max(from, start + (to - start) * weight / total);
            while (stop < to && !isSpace(buf_[stop])) ++stop;
        }
        runs[k] = Run();
        runs[k].from = from;
        runs[k].to = stop;
        runs[k].first = first;
        first += (stop - from) / 2 + 2;
        from = stop;
    }
}

// Sets the helpers converting their parts of the run after the one that
// ends at `from`, while the reading thread hands out the current one. The
// reading thread converts the first, smaller part when it gets there.
void DataStream::startNext(std::size_t from, int bank) {
    std::size_t to = runEnd(from);
    if (to <= from || workers_->size() < 2) return;
    nextParts_ = workers_->size();
    // The reading thread also walks the records, which costs it about a
    // third of what converting its numbers does: its part is 3/5 of a
    // helper's.
    planRuns(nextRuns_, nextParts_, from, to, 3, 5, bank);
    nextBank_ = bank;
    workers_->start(nextJob_);
}

// Waits for the helpers and drops a run converted ahead.
void DataStream::settleNext() {
    if (!nextParts_) return;
    workers_->wait();
    nextParts_ = 0;
}

// Converts the plain numbers from pos_ on, up to the last white space of
// the block, or takes the run converted ahead when nothing but white space
// lies before it. Returns how many values are ready.
std::size_t DataStream::convertAhead() {
    dropConverted();
    if (pos_ >= end_) {
        settleNext();
        return 0;
    }
    if (!vals_ || !ends_) {
        bankSize_ = std::min(block_ + 1, bulk_.runBytes) / 2 + 2 * kMaxThreads + 2;
        vals_ = allocateLargeArray<double>(2 * bankSize_);
        ends_ = allocateLargeArray<std::uint32_t>(2 * bankSize_);
        if (!vals_ || !ends_) return 0;  // numbers are then read one at a time
    }
    Run runs[kMaxThreads];
    int parts = 0;
    if (nextParts_) {
        workers_->wait();
        parts = nextParts_;
        nextParts_ = 0;
        std::size_t gap = pos_;
        while (gap < nextRuns_[0].from && isSpace(buf_[gap])) ++gap;
        if (gap == nextRuns_[0].from) {
            std::copy(nextRuns_, nextRuns_ + parts, runs);
            startNext(runs[parts - 1].to, 1 - nextBank_);
            convertRun(runs[0]);
        } else {
            parts = 0;  // the reading went elsewhere: convert from where it stands
        }
    }
    if (!parts) {
        std::size_t to = runEnd(pos_);
        if (to <= pos_) return 0;
        parts = 1;
        if (bulk_.threads > 1 && to - pos_ >= bulk_.parallelFrom) {
            if (!workers_) workers_ = new Workers(bulk_.threads - 1);
            parts = workers_->size();
        }
        planRuns(runs, parts, pos_, to, 1, 1, 0);
        if (parts == 1) {
            convertRun(runs[0]);
        } else {
            std::function<void(int)> job = [&](int k) { convertRun(runs[k]); };
            workers_->run(job);
            startNext(to, 1);
        }
    }
    // The values stand in reading order only up to the first part that
    // stopped early; the one-at-a-time reading takes over there.
    std::size_t n = 0;
    parts_ = 0;
    for (int k = 0; k < parts; ++k) {
        partFirst_[k] = runs[k].first;
        partCount_[k] = runs[k].n;
        n += runs[k].n;
        ++parts_;
        if (!runs[k].whole) break;
    }
    part_ = -1;
    return n;
}

// Moves to the next part that holds values; false when none is left.
bool DataStream::nextPart() {
    while (part_ + 1 < parts_) {
        ++part_;
        next_ = partFirst_[part_];
        count_ = next_ + partCount_[part_];
        if (next_ < count_) return true;
    }
    dropConverted();
    return false;
}

int DataStream::readDoubleFresh(double& value) {
    if (nextPart() || (convertAhead() > 0 && nextPart())) {
        value = vals_[next_];
        pos_ = ends_[next_];
        ++next_;
        return 1;
    }
    // The common case the run missed: a plain decimal number inside the
    // current block, ended by white space. Everything else takes the
    // careful path.
    while (pos_ < end_ && isSpace(buf_[pos_])) ++pos_;
    if (pos_ + 1 < end_) {
        const char* p = buf_.get() + pos_;
        const char* e = buf_.get() + end_;
        char c = p[0];
        if (isDigit(c) || c == '.' || (c == '-' && (isDigit(p[1]) || p[1] == '.'))) {
            auto r = std::from_chars(p, e, value_);
            if (r.ec == std::errc() && r.ptr < e && isSpace(*r.ptr)) {
                pos_ = static_cast<std::size_t>(r.ptr - buf_.get());
                value = value_;
                return 1;
            }
        }
    }
    return readDoubleSlow(value);
}

bool DataStream::open(const std::string& path) {
    close();
    file_ = openFileToRead(path, "rb");
    if (!file_) return false;
    std::setvbuf(file_, nullptr, _IONBF, 0);  // we read whole blocks ourselves
    pos_ = end_ = 0;
    dropConverted();
    heldCr_ = fileDone_ = eof_ = failed_ = false;
    bytesRead_ = 0;
    return true;
}

void DataStream::close() {
    settleNext();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    pos_ = end_ = 0;
    dropConverted();
    if (progressUi_ && lastPercent_ >= 0) progressUi_->progress(-1);
    progressUi_ = nullptr;
    lastPercent_ = -1;
}

void DataStream::reportProgressTo(Ui& ui, long long fromBytes) {
    struct stat st;
    if (!file_ || ::fstat(::fileno(file_), &st) != 0 || st.st_size < fromBytes || st.st_size <= 0) return;
    progressUi_ = &ui;
    progressTotal_ = static_cast<long long>(st.st_size);
}

// Reads the next block, translating CR LF to LF. Called only once every
// buffered character has been taken. Returns false when the file has
// nothing more to give.
bool DataStream::refill() {
    settleNext();  // the helpers may still be reading the block
    if (!file_) return false;
    pos_ = end_ = 0;
    if (!buf_) {
        // A block, a CR held over from the one before, and room for reading
        // eight bytes at once anywhere in them. Left unfilled: a stream that
        // is only opened costs nothing.
        buf_ = allocateLargeArray<char>(block_ + 1 + 8);
        if (!buf_) {
            fileDone_ = failed_ = true;
            return false;
        }
    }
    while (!fileDone_ || heldCr_) {
        if (heldCr_) {
            buf_[end_++] = '\r';
            heldCr_ = false;
        }
        std::size_t got = 0;
        if (!fileDone_) {
            got = std::fread(buf_.get() + end_, 1, block_, file_);
            if (got < block_) {
                fileDone_ = true;
                failed_ = std::ferror(file_) != 0;
            }
            bytesRead_ += static_cast<long long>(got);
            if (progressUi_) {
                const int percent = static_cast<int>(std::min(bytesRead_, progressTotal_) * 100 / progressTotal_);
                if (percent != lastPercent_) {
                    lastPercent_ = percent;
                    progressUi_->progress(percent);
                }
            }
        }
        std::size_t stop = end_ + got;
        // Drop every CR that a LF follows; a CR ending the block waits for
        // the next one unless the file is done.
        char* base = buf_.get();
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
        std::memset(base + end_, 0, 8);  // what an eight-byte read past the end sees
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
