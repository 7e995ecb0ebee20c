/*
 * Reads numbers from a file through three routes, fastest first: values already converted in bulk,
 * one plain number converted in place, then the character-by-character scan. All three move the
 * one position held by blocks_, so each continues where the last stopped.
 */
#include "data/data_stream.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "data/number_scanner.h"

namespace gridtint {

DataStream::DataStream(std::size_t blockSize, BulkOptions bulk)
    : blocks_(blockSize, [this] { bulk_.beforeNewBlock(blocks_.data()); }),
      bulk_(bulk, std::clamp<std::size_t>(blockSize, 1, std::size_t(1) << 30)) {
    bulk_.setNextBlock([this](std::size_t& end) { return blocks_.nextBlock(end); });
}

DataStream::~DataStream() { close(); }

bool DataStream::open(const std::string& path) {
    close();
    return blocks_.open(path);
}

void DataStream::close() {
    // settle() leaves the run being handed out, so drop() must follow, or reads after a reopen
    // would return the old file's values.
    bulk_.settle();
    bulk_.drop();
    blocks_.close();
}

int DataStream::readDoubleFresh(double& value) {
    std::size_t& pos = blocks_.pos();
    // Parts left in the run come first, because convertAhead starts a new one.
    if (bulk_.nextPart() || (bulk_.convertAhead(blocks_.data(), pos, blocks_.end()) > 0 && bulk_.nextPart())) {
        bulk_.take(value, pos);
        return 1;
    }
    // The common case the run missed: a plain decimal number inside the
    // current block, ended by white space. Everything else takes the
    // careful path.
    const char* base = blocks_.data();
    const std::size_t end = blocks_.end();
    while (pos < end && isSpace(base[pos])) ++pos;
    if (pos + 1 < end) {
        const char* p = base + pos;
        const char* e = base + end;
        char c = p[0];
        if (isDigit(c) || c == '.' || (c == '-' && (isDigit(p[1]) || p[1] == '.'))) {
            double converted = 0;
            auto r = std::from_chars(p, e, converted);
            // A number touching the block's end may continue in the next, and "100ergs" stops at
            // "e", so both go to scanNumber.
            if (r.ec == std::errc() && r.ptr < e && isSpace(*r.ptr)) {
                pos = static_cast<std::size_t>(r.ptr - base);
                value = converted;
                return 1;
            }
        }
    }
    return scanNumber(blocks_, token_, value);
}

}  // namespace gridtint
