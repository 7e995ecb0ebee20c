// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/data_stream.h"

#include <algorithm>

#include "data/number_scanner.h"

namespace gridtint {

DataStream::DataStream(std::size_t blockSize, BulkOptions bulk)
    : blocks_(blockSize, [this] { bulk_.beforeNewBlock(blocks_.data()); }),
      bulk_(bulk, std::clamp<std::size_t>(blockSize, 1, std::size_t(1) << 30)) {
    bulk_.setNextBlock([this](std::size_t& end, bool& fields) { return blocks_.nextBlock(end, fields); });
}

void DataStream::splitFields(const FieldLayout& layout) {
    blocks_.splitFields(layout);
    const FieldSplitter probe(layout);
    if (probe.readsLinesInPlace()) bulk_.setFieldDelimiters(probe.separator(), probe.decimalMark());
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

inline bool DataStream::takeConverted(double& value) {
    std::size_t& pos = blocks_.pos();
    if (bulk_.nextPart() ||
        (bulk_.convertAhead(blocks_.data(), pos, blocks_.end(), blocks_.holdsFields()) > 0 && bulk_.nextPart())) {
        bulk_.take(value, pos);
        return true;
    }
    return false;
}

int DataStream::readDoubleFresh(double& value) {
    std::size_t& pos = blocks_.pos();
    for (;;) {
        if (takeConverted(value)) return 1;
        if (blocks_.holdsFields()) {
            // Separated lines that the converter stopped in: past the last
            // line feed to the next block, or the lines from here through
            // the splitter, which reads what the converter does not.
            if (pos + 1 >= blocks_.end()) {
                pos = blocks_.end();
                if (blocks_.peek() < 0) break;  // the end, as the careful path tells it
            } else {
                bulk_.settle();
                blocks_.splitRest();
            }
            continue;
        }
        if (!blocks_.mayHoldFields()) break;
        // Split lines end within their block: the next one, which may hold
        // lines as the file has them, is read before the careful path could
        // take them for numbers between white space.
        while (pos < blocks_.end() && isNumberSpace(blocks_.data()[pos])) ++pos;
        if (pos < blocks_.end() || blocks_.peek() < 0) break;
    }
    // The common case the run missed: a plain number inside the current
    // block, ended by white space. Everything else takes the careful path.
    if (convertInBlock(value)) return 1;
    return scanNumber(blocks_, token_, value);
}

bool DataStream::convertInBlock(double& value) {
    std::size_t& pos = blocks_.pos();
    const char* base = blocks_.data();
    const std::size_t end = blocks_.end();
    while (pos < end && isNumberSpace(base[pos])) ++pos;
    if (pos + 1 >= end) return false;
    // The block has 8 readable bytes past its end.
    double converted = 0;
    const char* q = convertPlainNumber(base + pos, base + end, converted);
    if (!q) return false;
    pos = static_cast<std::size_t>(q - base);
    value = converted;
    return true;
}

int DataStream::readPlainFresh(double& value) {
    for (;;) {
        if (takeConverted(value) || convertInBlock(value)) return 1;
        if (blocks_.pos() < blocks_.end()) return kNotPlain;  // a token stands here, of another kind
        if (blocks_.peek() < 0) return -1;  // white space to the end
    }
}

}  // namespace gridtint
