// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: bakes the label font into a C++ source, so that the
// batch renderer draws the window's text pixels without starting Qt.
//
// Usage: gridtint-fontbake OUTPUT.cpp
//
// The source it makes is kept as src/platform/builtin_font.cpp.
//
// Every glyph of Basic Latin, Latin-1 and Latin Extended-A is drawn by Qt
// alone; every pair of them is drawn by Qt together and compared with the
// two baked glyphs set side by side after Qt's kerning. A pair that differs
// is marked inexact, and texts holding it are left to Qt at run time. The
// output is left untouched when it already holds the same source. Exit
// status 0 when the source is in place.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/bitmap_text.h"
#include "qt/text_cell.h"

namespace {

using gridtint::BitmapFont;
using gridtint::BitmapGlyph;
using gridtint::BitmapPair;
using gridtint::TextCell;

std::string utf8(char32_t code) {
    return QString::fromUcs4(&code, 1).toStdString();
}

bool sameCell(const TextCell& a, const TextCell& b) {
    return a.width == b.width && a.height == b.height && a.ink == b.ink;
}

// The glyph's whole ink, unclipped, relative to the pen and the cell top.
bool bakeGlyph(char32_t code, const QFont& font, std::vector<unsigned char>& bits, BitmapGlyph& g) {
    const QFontMetrics metrics(font);
    const QString s = QString::fromUcs4(&code, 1);
    constexpr int kPenX = 40, kTop = 24, kSize = 128;
    QImage image(kSize, kSize, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(kPenX, kTop + metrics.ascent(), s);
    }
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (image.pixelColor(x, y).value() < 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x0 == 0 || y0 == 0 || x1 == kSize - 1 || y1 == kSize - 1) return false;  // ink at the edge: too big
    g = BitmapGlyph{code, static_cast<std::int16_t>(metrics.horizontalAdvance(s)), 0, 0, 0, 0,
                    static_cast<std::uint32_t>(bits.size())};
    if (x1 < 0) return true;  // no ink (a space)
    g.left = static_cast<std::int16_t>(x0 - kPenX);
    g.top = static_cast<std::int16_t>(y0 - kTop);
    g.width = static_cast<std::uint8_t>(x1 - x0 + 1);
    g.height = static_cast<std::uint8_t>(y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) bits.push_back(image.pixelColor(x, y).value() < 128 ? 1 : 0);
    return true;
}

std::string sourceText(const BitmapFont& font, const std::vector<unsigned char>& bits,
                       const std::vector<BitmapGlyph>& glyphs, const std::vector<BitmapPair>& pairs) {
    std::ostringstream out;
    out << "// SPDX-License-Identifier: GPL-3.0-or-later\n"
           "// Made by gridtint-fontbake from the label font as Qt draws it: do not\n"
           "// edit. Kept in the sources so that the batch renderer builds without Qt.\n"
           "// `cmake --build build --target gridtint_bake_font` makes it again; the\n"
           "// test builtin_font_current fails while it differs from what Qt draws.\n"
           "#include \"platform/bitmap_text.h\"\n\nnamespace gridtint {\n\nnamespace {\n\n"
           "const unsigned char kBits[] = {";
    for (std::size_t i = 0; i < bits.size(); ++i) out << (i % 40 == 0 ? "\n    " : "") << int(bits[i]) << ',';
    out << "0};\n\nconst BitmapGlyph kGlyphs[] = {\n";
    for (const BitmapGlyph& g : glyphs)
        out << "    {" << std::uint32_t(g.code) << ", " << g.advance << ", " << g.left << ", " << g.top << ", "
            << int(g.width) << ", " << int(g.height) << ", " << g.bits << "},\n";
    out << "};\n\n// Ends with an unused entry: the table may otherwise be empty.\n"
           "const BitmapPair kPairs[] = {\n";
    for (const BitmapPair& p : pairs)
        out << "    {" << p.key << "ull, " << int(p.kern) << ", " << (p.exact ? "true" : "false") << "},\n";
    out << "    {~0ull, 0, false},\n};\n\n}  // namespace\n\nconst BitmapFont& builtInFont() {\n"
           "    static const BitmapFont font{"
        << font.height << ", kGlyphs, " << glyphs.size() << ", kBits, kPairs, " << pairs.size()
        << "};\n    return font;\n}\n\n}  // namespace gridtint\n";
    return out.str();
}

// Writes text to path unless the file already holds it: an unchanged file
// keeps its time, and the build does not compile it again. A new text goes
// to a temporary file first and replaces the old one whole.
bool writeIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream held;
        if (in && (held << in.rdbuf()) && held.str() == text) return true;
    }
    const std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gridtint-fontbake OUTPUT.cpp\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    const QFont font = gridtint::qt::labelFont();
    const QString family = QFontInfo(font).family();
    if (family != QStringLiteral("DejaVu Sans")) {
        std::fprintf(stderr,
                     "gridtint-fontbake: the label font DejaVu Sans is not installed (Qt offers \"%s\"); "
                     "install the Debian package fonts-dejavu-core\n",
                     family.toUtf8().constData());
        return 1;
    }
    const QFontMetrics metrics(font);

    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (char32_t c = 0xA0; c <= 0x17F; ++c) codes.push_back(c);

    std::vector<unsigned char> bits;
    std::vector<BitmapGlyph> glyphs;
    BitmapFont probe;
    probe.height = metrics.height();
    gridtint::BitmapTextRenderer renderer(probe);
    TextCell model, drawn;
    int dropped = 0;
    for (char32_t c : codes) {
        BitmapGlyph g{};
        if (!metrics.inFontUcs4(c) || !bakeGlyph(c, font, bits, g)) {
            ++dropped;
            continue;
        }
        // Checked alone against Qt's own cell; a glyph Qt draws otherwise
        // than from its ink box is left to Qt.
        std::vector<BitmapGlyph> one{g};
        probe.glyphs = one.data();
        probe.glyphCount = 1;
        probe.bits = bits.data();
        gridtint::qt::drawTextCell(utf8(c), drawn);
        if (!renderer.layout(utf8(c), model) || !sameCell(model, drawn)) {
            bits.resize(g.bits);
            ++dropped;
            continue;
        }
        glyphs.push_back(g);
    }
    probe.glyphs = glyphs.data();
    probe.glyphCount = glyphs.size();
    probe.bits = bits.data();

    std::vector<BitmapPair> pairs;
    int inexact = 0;
    for (const BitmapGlyph& a : glyphs) {
        for (const BitmapGlyph& b : glyphs) {
            const std::string text = utf8(a.code) + utf8(b.code);
            const int kern = metrics.horizontalAdvance(QString::fromStdString(text)) - a.advance - b.advance;
            BitmapPair pair{gridtint::pairKey(a.code, b.code), static_cast<std::int8_t>(kern), true};
            probe.pairs = &pair;
            probe.pairCount = 1;
            gridtint::qt::drawTextCell(text, drawn);
            pair.exact = kern >= -100 && kern <= 100 && renderer.layout(text, model) && sameCell(model, drawn);
            if (!pair.exact) ++inexact;
            if (kern != 0 || !pair.exact) pairs.push_back(pair);
        }
    }
    probe.pairs = nullptr;
    probe.pairCount = 0;

    if (!writeIfChanged(argv[1], sourceText(probe, bits, glyphs, pairs))) {
        std::fprintf(stderr, "gridtint-fontbake: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("gridtint-fontbake: %zu glyphs (%d left to Qt), %zu pairs kerned or marked, %d inexact\n",
                glyphs.size(), dropped, pairs.size(), inexact);
    return 0;
}
