#include "shell/batch_render.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "display/point_inspection.h"
#include "platform/replace_file.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"
#include "shell/open_data_file.h"
#include "shell/palette_choice.h"
#include "shell/state_fields.h"
#include "state/config.h"

namespace gridtint {

namespace {

const char* kProgram = "gridtint-render";

const char* kHelp = R"(NAME
    gridtint-render - paint the color map of an x, y, z data file into a PNG

SYNOPSIS
    gridtint-render [OPTION]... DATAFILE

DESCRIPTION
    Runs what the window program's Open command runs, with every dialog
    accepted as filled, and paints the view once:
      1. start-up: reads default.gcnf of the current folder (or --config);
         a missing or short file gives the start-up warning and the run
         goes on;
      2. the --set values, in the order given; DATAFILE then becomes the
         data file;
      3. the preview of the file's first two lines (a line it cannot take
         gives its message and the run goes on, as in the window);
      4. the survey (the OK of the "Data file settings" dialog);
      5. the OK of the "Data" dialog, after the --edit values: the grid size
         question, the automatic color range, the repair strategy;
      6. the grid load (binned and repaired when useRepair is set);
      7. the map; 8. the --palette; 9. the image; 10. the --click;
      11. one paint of the view; then the outputs.
    With autoProcess set to 0 the map and the image are not built, as in the
    window. The dialogs run without a screen through the same field exchange
    as on screen: the "Data" dialog shows the surveyed values with 15
    significant digits and reads them back, so they are rounded exactly as
    accepting the dialog in the window rounds them.

    Every message box is written to standard error as one line,
    "gridtint: TEXT", with the line feeds of TEXT written as \n; a Yes/No
    question is followed by " [yes]" or " [no]", the answer given.

OPTIONS
    --config FILE       the configuration file read at start-up
    --set FIELD=VALUE   set a field of the program state before the survey
                        (repeatable). FIELD is a name as in the --state
                        output; integers are decimal, maskColor may be hex
                        (0x...). The readiness flags, paletteCount and the
                        strategy selectors are set by the program only.
    --edit FIELD=VALUE  type VALUE into the "Data" dialog's box of FIELD after
                        the survey, before its OK (repeatable). The boxes:
                        dx dy xMin xMax yMin yMax zMin zMax colorZmin
                        colorZmax (numbers), dataCount gridNx gridNy (digits
                        only), repairLoops; check boxes xFirst autoColorRange
                        takeLog useRepair take 0 or 1; repairMode takes 0
                        (first found), 1 (average) or 2 (random). Typing into
                        colorZmin or colorZmax turns the automatic color range
                        off, as putting the cursor there does on screen.
    --palette FILE      load the palette as the image settings dialog's Load
                        button does, and select display mode 0 (Palette); a
                        palette that cannot be read ends the run
    --answer yes|no     the answer to every Yes/No question (default: yes)
    --click X,Y         a left click on the view at client pixel X,Y after the
                        image is built; the point box lines go to standard
                        output
    --output FILE       write the painted view as a PNG file
    --canvas WxH        the size of the view in pixels (default: just large
                        enough for the map, its axes and its scale); at most
                        16384 a side, also when it is the default
    --state FILE        write every scalar state field and the pick as JSON,
                        one field a line, by name; doubles carry 17
                        significant digits, and a NaN or infinite double is
                        written as the string "nan", "inf" or "-inf"
    --grid FILE         write the data grid as text: one row per line from
                        row 0, values with 17 significant digits
    --map FILE          write the map grid the same way (row 0 is the bottom
                        row of the picture)
    --help              show this text and exit
    Options also take the form --option=VALUE; "--" ends the options.

EXIT STATUS
    0   every stage succeeded and the outputs were written
    1   a stage failed (after its message), or an output could not be
        written; after a failed stage no output is written
    2   usage error: unknown option or field, malformed value

EXAMPLES
    gridtint-render --output map.png survey.dat
    gridtint-render --set columnCount=3 --edit useRepair=1 \
        --palette heat.pal --click 600,300 --output map.png \
        --state state.json survey.dat
)";

bool optionTakesValue(const std::string& name) {
    static const char* const names[] = {"config", "set", "edit",   "palette", "answer", "click",
                                        "output", "canvas", "state", "grid",   "map"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

bool parseInt(const std::string& text, int& value) {
    if (text.empty() || text[0] == ' ' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool splitPair(const std::string& text, char sep, std::string& a, std::string& b) {
    std::size_t at = text.find(sep);
    if (at == std::string::npos) return false;
    a = text.substr(0, at);
    b = text.substr(at + 1);
    return true;
}

bool allDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string checkSet(const std::string& field, const std::string& value) {
    const StateField* f = findStateField(field);
    if (!f) return "unknown field '" + field + "' in --set";
    if (!f->settable) return "field '" + field + "' is set by the program and cannot be given with --set";
    auto scratch = std::make_unique<AppState>();
    if (!setStateField(*scratch, *f, value)) {
        const char* want = f->type == FieldType::Int      ? "a whole number"
                           : f->type == FieldType::Double ? "a number"
                                                          : "a number from 0 to 0xFFFFFF";
        return "malformed value '" + value + "' for " + field + " (" + want + " is needed)";
    }
    return {};
}

// The Data dialog's control for field, as the dialog declares it.
std::string checkEdit(const std::string& field, const std::string& value) {
    auto scratch = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgData probe(*scratch, ui);
    ExchangeTable t = probe.table();
    const ExchangeEntry* e = t.findField(field);
    if (!e || (e->flags & kReadOnly)) return "'" + field + "' is not a box of the Data dialog (--edit)";
    switch (e->kind) {
        case ControlKind::CheckBox:
            if (value != "0" && value != "1") return "--edit " + field + " takes 0 or 1";
            break;
        case ControlKind::RadioGroup:
            if (value.size() != 1 || value[0] < '0' || value[0] >= '0' + static_cast<int>(e->buttons.size()))
                return "--edit " + field + " takes 0, 1 or 2";
            break;
        default:
            if ((e->flags & kDigitsOnly) && !allDigits(value))
                return "the box of " + field + " takes the digits 0 to 9 only (--edit)";
            break;
    }
    return {};
}

std::string checkOption(const std::string& name, const std::string& value, RenderOptions& o) {
    std::string a, b;
    if (name == "config") {
        o.hasConfig = true;
        o.configFile = value;
    } else if (name == "set") {
        if (!splitPair(value, '=', a, b)) return "--set needs FIELD=VALUE, not '" + value + "'";
        if (std::string why = checkSet(a, b); !why.empty()) return why;
        o.sets.emplace_back(a, b);
    } else if (name == "edit") {
        if (!splitPair(value, '=', a, b)) return "--edit needs FIELD=VALUE, not '" + value + "'";
        if (std::string why = checkEdit(a, b); !why.empty()) return why;
        o.edits.emplace_back(a, b);
    } else if (name == "palette") {
        o.hasPalette = true;
        o.paletteFile = value;
    } else if (name == "answer") {
        if (value != "yes" && value != "no") return "--answer takes yes or no, not '" + value + "'";
        o.answer = value == "yes" ? Answer::Yes : Answer::No;
    } else if (name == "click") {
        if (!splitPair(value, ',', a, b) || !parseInt(a, o.clickX) || !parseInt(b, o.clickY))
            return "--click needs X,Y in whole pixels, not '" + value + "'";
        o.hasClick = true;
    } else if (name == "canvas") {
        if (!splitPair(value, 'x', a, b) || !parseInt(a, o.canvasWidth) || !parseInt(b, o.canvasHeight) ||
            o.canvasWidth < 1 || o.canvasHeight < 1 || o.canvasWidth > kMaxCanvasSide ||
            o.canvasHeight > kMaxCanvasSide)
            return "--canvas needs WxH, each 1 to 16384, not '" + value + "'";
        o.hasCanvas = true;
    } else if (name == "output") {
        o.outputFile = value;
    } else if (name == "state") {
        o.stateFile = value;
    } else if (name == "grid") {
        o.gridFile = value;
    } else if (name == "map") {
        o.mapFile = value;
    }
    if ((name == "output" || name == "state" || name == "grid" || name == "map") && value.empty())
        return "--" + name + " needs a file name";
    return {};
}

// Plays the user who accepts every dialog as filled; in the Data dialog the
// --edit values are typed first.
DialogResult acceptDialog(Dialog& d, const RenderOptions& o) {
    if (dynamic_cast<DlgData*>(&d)) {
        DialogUser user(d);
        ExchangeTable t = d.table();
        for (const auto& [field, value] : o.edits) {
            const ExchangeEntry* e = t.findField(field);
            if (!e) continue;
            if (e->kind == ControlKind::CheckBox)
                user.setChecked(e->id, value == "1");
            else if (e->kind == ControlKind::RadioGroup)
                user.clickRadio(e->buttons[static_cast<std::size_t>(value[0] - '0')].id);
            else
                user.type(e->id, value);
        }
    }
    d.press(kIdOk);
    if (!d.ended()) d.press(kIdCancel);
    return d.result();
}

// Every output is made in memory and written beside its file before the
// first file is replaced, so that a run that cannot write one of them
// leaves all of them as they were.
bool writeOutputs(const RenderOptions& o, const AppState& s, const RasterSurface& surface,
                  RenderServices& io) {
    std::vector<std::pair<std::string, std::string>> files;
    if (!o.stateFile.empty()) files.emplace_back(o.stateFile, stateJson(s));
    if (!o.gridFile.empty()) files.emplace_back(o.gridFile, gridText(s.dataGrid));
    if (!o.mapFile.empty()) files.emplace_back(o.mapFile, gridText(s.mapGrid));
    if (!o.outputFile.empty()) {
        files.emplace_back(o.outputFile, std::string());
        if (!io.encodePng || !io.encodePng(surface, files.back().second)) {
            io.errorLine(std::string(kProgram) + ": cannot write " + o.outputFile);
            return false;
        }
    }
    std::string failed;
    if (replaceFiles(files, failed)) return true;
    io.errorLine(std::string(kProgram) + ": cannot write " + failed);
    return false;
}

}  // namespace

std::string renderHelp() { return kHelp; }

bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!o.dataFile.empty()) {
                error = "only one data file may be given ('" + o.dataFile + "', '" + arg + "')";
                return false;
            }
            o.dataFile = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        std::string name = arg.rfind("--", 0) == 0 ? arg.substr(2) : std::string();
        std::string value;
        bool inlineValue = false;
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        if (!optionTakesValue(name)) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '--" + name + "' needs a value";
                return false;
            }
            value = args[++i];
        }
        error = checkOption(name, value, o);
        if (!error.empty()) return false;
    }
    if (o.help) return true;
    if (o.dataFile.empty()) {
        error = "no data file given";
        return false;
    }
    if (o.dataFile.size() > kMaxPathLength) {
        error = "the data file path is longer than 254 characters";
        return false;
    }
    return true;
}

std::string messageLine(const RecordedMessage& m) {
    std::string line = "gridtint: ";
    for (char c : m.text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    if (m.buttons == Buttons::YesNo) line += m.answer == Answer::Yes ? " [yes]" : " [no]";
    return line;
}

std::string gridText(const Grid<double>& grid) {
    std::string out;
    if (!grid.present()) return out;
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
            if (c) out += ' ';
            out += formatDouble17(grid[r][c]);
        }
        out += '\n';
    }
    return out;
}

int renderWithOptions(const RenderOptions& o, AppState& s, HeadlessUi& ui, RenderServices& io) {
    if (o.hasConfig) s.configFileName = o.configFile;
    startUp(s, ui);
    for (const auto& [field, value] : o.sets) setStateField(s, *findStateField(field), value);

    // The map's own rectangle (plus the default view's margin of 10) is
    // known from the settings, and no data can make the default view smaller
    // than it: a map beyond the bound is refused here, before minutes and
    // gigabytes go into building it.
    if (!o.hasCanvas) {
        long long mapRight = static_cast<long long>(s.mapLeft) + std::max(s.mapWidth, 0) + 10;
        long long mapBottom = static_cast<long long>(s.mapTop) + 1 + std::max(s.mapHeight, 0) + 10;
        if (mapRight > kMaxCanvasSide || mapBottom > kMaxCanvasSide) {
            io.errorLine(std::string(kProgram) + ": the view would need at least " +
                         std::to_string(std::max(mapRight, 0LL)) + " x " + std::to_string(std::max(mapBottom, 0LL)) +
                         " pixels, more than 16384 a side; give --canvas to paint a part of it");
            return kExitFailed;
        }
    }

    // The window's Open chain, with the file given in place of the chooser's
    // answer and every dialog accepted as filled.
    OpenOptions open;
    open.path = o.dataFile;
    if (o.hasPalette)
        open.beforeImage = [&o](AppState& st, Ui& u) { return choosePalette(st, u, o.paletteFile) == StageResult::Done; };
    ui.onModal = [&o](Dialog& d) { return acceptDialog(d, o); };
    bool done = openDataFile(s, ui, open);
    ui.onModal = nullptr;
    if (!done) return kExitFailed;

    if (o.hasClick) {
        onLButtonDown(s, ui, o.clickX, o.clickY);
        for (const auto& line : pointBoxLines(s)) io.outputLine(line);
    }

    int w = o.canvasWidth, h = o.canvasHeight;
    if (!o.hasCanvas) canvasSizeFor(s, w, h);
    // The default size follows the settings, which may place the map far
    // out; it gets the same bound as a size given with --canvas.
    if (!o.hasCanvas && (w > kMaxCanvasSide || h > kMaxCanvasSide)) {
        io.errorLine(std::string(kProgram) + ": the view would need " + std::to_string(w) + " x " +
                     std::to_string(h) + " pixels, more than 16384 a side; give --canvas to paint a part of it");
        return kExitFailed;
    }
    RasterSurface surface(w, h);
    if (!surface.valid() || surface.width() == 0 || surface.height() == 0) {
        io.errorLine(std::string(kProgram) + ": cannot paint a view of " + std::to_string(w) + " x " +
                     std::to_string(h) + " pixels");
        return kExitFailed;
    }
    surface.setTextRenderer(io.textRenderer);
    surface.setTextRecording(false);
    paintView(s, surface);

    return writeOutputs(o, s, surface, io) ? kExitOk : kExitFailed;
}

int runBatchRender(const std::vector<std::string>& args, RenderServices& io) {
    RenderOptions o;
    std::string error;
    if (!parseRenderOptions(args, o, error)) {
        io.errorLine(std::string(kProgram) + ": " + error);
        io.errorLine(std::string("Try '") + kProgram + " --help' for more information.");
        return kExitUsage;
    }
    if (o.help) {
        std::string help = renderHelp();
        std::size_t start = 0;
        for (std::size_t nl; (nl = help.find('\n', start)) != std::string::npos; start = nl + 1)
            io.outputLine(help.substr(start, nl - start));
        return kExitOk;
    }
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    ui.defaultAnswer = o.answer;
    ui.onMessage = [&io](const RecordedMessage& m) { io.errorLine(messageLine(m)); };
    ui.onProgress = io.progress;
    return renderWithOptions(o, *s, ui, io);
}

}  // namespace gridtint
