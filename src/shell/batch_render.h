// SPDX-License-Identifier: GPL-3.0-or-later
// The batch renderer's driver: its options, the order of its stages, its
// dumps and its exit statuses. It runs what the "Open data file" command runs
// with every dialog accepted as filled, through the same dialogs and the same
// exchange engine, on a HeadlessUi, then paints the view once.
//
// It does not touch the console or know any window system: lines for the
// standard streams, glyph drawing and the PNG writer are supplied by the
// program through RenderServices.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "platform/replace_file.h"
#include "platform/scaled_surface.h"
#include "state/grid.h"

namespace gridtint {

struct AppState;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The largest side of a view, given with --canvas or the default, and of
// the map itself.
inline constexpr int kMaxCanvasSide = 16384;
// The largest --scale.
inline constexpr int kMaxScale = 8;

struct RenderOptions {
    std::string dataFile;
    bool help = false;
    bool version = false;
    // "--set help" or "--edit help": the fields that option takes are listed
    // instead of a run ("set" or "edit"; empty: no list).
    std::string listFields;
    bool detect = false;  // the file's layout fills the data file settings
    bool hasConfig = false;
    std::string configFile;
    std::vector<std::pair<std::string, std::string>> sets;   // --set, in order
    std::vector<std::pair<std::string, std::string>> edits;  // --edit, in order
    bool hasPalette = false;
    std::string paletteFile;
    std::string shadeByFile;  // --shade-by: the relief to shade by; empty: the data's own
    Answer answer = Answer::Yes;
    bool hasClick = false;
    int clickX = 0;
    int clickY = 0;
    bool hasCanvas = false;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool hasView = false;  // --view X1,X2,Y1,Y2: the data window to show
    double view[4] = {};
    std::string outputFile;  // empty: not written
    std::string stateFile;
    std::string gridFile;
    std::string mapFile;
    bool hasProfile = false;  // --profile X1,Y1,X2,Y2:FILE
    double profileLine[4] = {};
    std::string profileFile;
    bool force = false;  // --force: write-protected outputs are replaced too
    bool figure = false;  // --figure: the map, axes, scale and titles only, cropped
    int scale = 1;        // --scale N: picture pixels a view pixel
};

struct RenderServices {
    // One line for standard error / standard output, without its line end.
    std::function<void(const std::string&)> errorLine;
    std::function<void(const std::string&)> outputLine;
    // Draws the painted texts; null leaves text cells out of the picture.
    TextRenderer* textRenderer = nullptr;
    // The text cells and glyph places of an SVG or PDF output, so that they
    // match the PNG's; null: the document's own font metrics.
    const BitmapTextRenderer* textMetrics = nullptr;
    // The texts of a picture painted at --scale above 1; null: drawn from
    // textMetrics' font (none without it).
    ScaledTextRenderer* scaledText = nullptr;
    // How far a long read has come (0 to 100, -1 at its end); null shows
    // nothing.
    std::function<void(int)> progress;
    // Encodes the painted surface as PNG into bytes; false when it could
    // not. The driver writes the bytes with the other outputs.
    std::function<bool(const RasterSurface&, std::string& bytes)> encodePng;
    // True once the run is to stop (a signal came): a read then stops at
    // its next block, and no output is replaced; an output being written
    // is dropped with its temporary. Null: never.
    std::function<bool()> stopRequested;
};

// The --help text, one string with line ends; its options section is made
// from the same table as the parser.
std::string renderHelp();

// The long options the renderer takes, without their "--", in the order of
// the help.
std::vector<std::string> renderOptionNames();

// What "--set help" and "--edit help" print: one line a field or box, its
// name, two spaces, then what it takes.
std::vector<std::string> settableFieldLines();
std::vector<std::string> editBoxLines();

// Reads the arguments (without the program name). Both "--opt VALUE" and
// "--opt=VALUE" are taken, whole option names only; "--" ends the options.
// Field names and values of --set and --edit are checked here, and so are
// the outputs: one that names the data, configuration or palette file, or
// the same file as another output (the same file when it exists, the same
// path after following links otherwise; a device or pipe may take several),
// is refused, and so is a write-protected output without --force. False
// with error set to a one-line reason for a usage error.
// Uses getopt_long, so it is not reentrant.
bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

// The message line for a message box: "gridtint: TEXT" with each line feed
// written as \n, and " [yes]" or " [no]" after a question.
std::string messageLine(const RecordedMessage& m);

// dataGrid or mapGrid as text: one row per line from row 0, values with 17
// significant digits separated by one space. Empty when no grid is held.
std::string gridText(const Grid<double>& grid);
// The same text handed to sink a row at a time; false when sink refused.
bool writeGridText(const Grid<double>& grid, const ByteSink& sink);

// Runs the stages on s with ui (whose answers and message lines the caller
// has set up), painting into a canvas and writing the outputs. Returns
// kExitOk, or kExitFailed after the failing stage's message (outputs are
// then not written); the output's name chooses its format (pictureFormatOf);
// a map or default view beyond kMaxCanvasSide is refused
// before anything is built. The outputs are replaced all or none: when one
// cannot be written, every file stays as it was.
int renderWithOptions(const RenderOptions& options, AppState& s, HeadlessUi& ui, RenderServices& io);

// The whole program: parse, print help or a usage error, run. Returns the
// exit status.
int runBatchRender(const std::vector<std::string>& args, RenderServices& io);

}  // namespace gridtint
