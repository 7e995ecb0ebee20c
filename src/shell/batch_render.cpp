// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/batch_render.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "display/picture_export.h"
#include "display/picture_file.h"
#include "display/point_inspection.h"
#include "display/profile.h"
#include "platform/chain_thread.h"
#include "platform/file_identity.h"
#include "platform/label_font.h"
#include "platform/replace_file.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"
#include "shell/open_data_file.h"
#include "shell/palette_choice.h"
#include "shell/profile_file.h"
#include "shell/shade_by.h"
#include "state/app_state.h"
#include "state/state_fields.h"
#include "shell/version.h"
#include "shell/view_nav.h"
#include "state/config.h"

namespace gridtint {

namespace {

// Turns a command line into one run of the window program's own open chain and writes the results
// to files. runBatchRender has parseRenderOptions fill a RenderOptions, answers help and listing
// requests at once, and otherwise hands the options with a new AppState and a HeadlessUi to
// renderWithOptions. One table of options drives the parsing, the help text and the list of names.
// Values are checked while parsing, against throwaway state and dialogs, so that the later stages
// can use them untested. No output file is touched before writeOutputs, the last step, which
// replaces them together.
const char* kProgram = "gridtint-render";

// The fixed head of the help. It ends with the OPTIONS heading and a line feed, because renderHelp
// puts the generated option list straight after it; the other two fixed parts join on in the same
// way, each ending its own last line.
const char* kHelpStart = R"(NAME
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
      3. the preview of the file's first two lines (a file it cannot open
         ends the run after its message; a line it cannot take gives its
         message and the run goes on, as in the window);
      4. the survey (the OK of the "Data file settings" dialog);
      5. the OK of the "Data" dialog, after the --edit values: the grid size
         question, the automatic color range, the repair strategy;
      6. the grid load (binned and repaired when useRepair is set), then
         the --shade-by file's, read the same way;
      7. the map; 8. the --palette; 9. the image; 10. the --click;
      11. one paint of the view; then the outputs.
    With autoProcess set to 0 the map and the image are not built, as in the
    window. The dialogs run without a screen through the same field exchange
    as on screen: the "Data" dialog shows the surveyed values with 15
    significant digits and reads them back, so they are rounded exactly as
    accepting it in the window rounds them.

    Every message box is written to standard error as one line,
    "gridtint: TEXT", with the line feeds of TEXT written as \n; a Yes/No
    question is followed by " [yes]" or " [no]", the answer given.

    The outputs are written whole or not at all. An output never replaces a
    file the run reads: outputs that name the data file, the configuration
    file or the palette file, or that name one file twice, are a usage
    error, and nothing is written. In a folder that is sticky and writable
    by all (/tmp), a symbolic link of another user is not followed, as the
    kernel's fs.protected_symlinks would not: writing it fails.

OPTIONS
)";

// Follows the last generated option without an empty line, so its first sentence reads as the end
// of the OPTIONS section. The empty line at its own end parts the introduction from the first
// settings group.
const char* kHelpOptionsEnd = R"(    Options also take the form --option=VALUE; "--" ends the options.

SETTINGS
    The fields --set takes, by the stage that reads them: what each holds,
    what it takes, its start value and where the configuration file keeps
    it (one of its seven lines, a "name = value" line of its own, or not at
    all). --state lists them, and after them what the stages built.

)";

// The exit codes described here are the ones runBatchRender and renderWithOptions return, so a new
// way to fail has to fit one of the three.
const char* kHelpEnd = R"(EXIT STATUS
    0   every stage succeeded and the outputs were written
    1   a stage failed (after its message), or an output could not be
        written; after a failed stage no output is written
    2   usage error: unknown option or field, malformed value, an output
        that names an input or another output, a write-protected output
        without --force

EXAMPLES
    gridtint-render --output map.png survey.dat
    gridtint-render --click 600,300 --output figure.pdf survey.dat
    gridtint-render --set columnCount=3 --edit useRepair=1 \
        --palette heat.pal --click 600,300 --output map.png \
        --state state.json survey.dat
)";

// The help's layout: option and argument in the first 24 columns, their
// text after them, lines at most 79 columns wide.
constexpr std::size_t kHelpIndent = 4;
constexpr std::size_t kHelpTextColumn = 24;
constexpr std::size_t kHelpWidth = 79;

// Takes a whole text as a decimal int, with a minus sign allowed. strtoll would skip a leading
// space and accept a plus sign, so the first test refuses both. value is written only on success,
// so a caller's default survives a refusal.
bool parseInt(const std::string& text, int& value) {
    if (text.empty() || text[0] == ' ' || text[0] == '+') return false;
    // strtoll sets errno on overflow but does not clear it, so an error left from an earlier call
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer catches trailing text, as in "12x". The int bounds catch what fits a long
    // long only: 3000000000 converts without an error and is refused here instead of being cut by
    // the cast.
    if (errno != 0 || !end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// Four finite numbers separated by commas.
bool parseFourNumbers(const std::string& text, double (&out)[4]) {
    std::size_t from = 0;
    for (int k = 0; k < 4; ++k) {
        // The first three parts must end at a comma and the fourth takes all the rest. "1,2,3"
        // therefore fails at k = 2, where no comma is left, and "1,2,3,4,5" fails at k = 3, where
        // the part is "4,5" and strtod stops at the comma.
        std::size_t to = k < 3 ? text.find(',', from) : text.size();
        if (to == std::string::npos) return false;
        const std::string part = text.substr(from, to - from);
        if (part.empty() || std::isspace(static_cast<unsigned char>(part[0]))) return false;
        char* end = nullptr;
        out[k] = std::strtod(part.c_str(), &end);
        // strtod reads "nan" and "inf" as numbers and turns "1e999" into infinity; isfinite
        // refuses all three. The numbers before a bad one are already in out by then, so out means
        // nothing after a false result.
        if (!end || *end != '\0' || !std::isfinite(out[k])) return false;
        from = to + 1;
    }
    return true;
}

// Four finite numbers X1,X2,Y1,Y2 with X1 < X2 and Y1 < Y2.
bool parseWindow(const std::string& text, double (&out)[4]) {
    // The comparisons run only once all four numbers are in. They are strict, so a window without
    // width or height, such as 5,5,0,1, is refused.
    return parseFourNumbers(text, out) && out[0] < out[1] && out[2] < out[3];
}

// Cuts at the first separator only, so the second part may hold more of them: "a=b=c" gives "a"
// and "b=c". Either part may come out empty, which is left to the caller to judge. Without a
// separator a and b stay as they were.
bool splitPair(const std::string& text, char sep, std::string& a, std::string& b) {
    std::size_t at = text.find(sep);
    if (at == std::string::npos) return false;
    a = text.substr(0, at);
    b = text.substr(at + 1);
    return true;
}

// An empty text passes, since no character of it is wrong.
bool allDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Answers with the reason of a usage error, or an empty text when the pair can be set. It really
// sets the value, on a state made for this one call, so the rule is the same setStateField that
// renderWithOptions later applies to the real state. That later call does not look at its result
// and relies on this check.
std::string checkSet(const std::string& field, const std::string& value) {
    const StateField* f = findStateField(field);
    if (!f) return "unknown field '" + field + "' in --set";
    if (!f->settable) return "field '" + field + "' is set by the program and cannot be given with --set";
    auto scratch = std::make_unique<AppState>();
    // Each value is tried on a fresh start state, so what earlier --set options gave has no part
    // in the check.
    if (!setStateField(*scratch, *f, value))
        return "malformed value '" + value + "' for " + field + " (" + fieldWants(*f) + " is needed)";
    return {};
}

// The Data dialog's control for field, as the dialog declares it.
std::string checkEdit(const std::string& field, const std::string& value) {
    auto scratch = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgData probe(*scratch, ui);
    ExchangeTable t = probe.table();
    const ExchangeEntry* e = t.findField(field);
    // A name without a control and a control that is only shown get the same answer, since neither
    // can be typed into.
    if (!e || (e->flags & kReadOnly)) return "'" + field + "' is not a box of the Data dialog (--edit)";
    switch (e->kind) {
        case ControlKind::CheckBox:
            if (value != "0" && value != "1") return "--edit " + field + " takes 0 or 1";
            break;
        case ControlKind::RadioGroup:
            // One digit that indexes a button: with three buttons, "0" to "2" pass. typeEdits
            // later uses value[0] - '0' as the index without a test of its own, so this check
            // keeps it within the buttons.
            if (value.size() != 1 || value[0] < '0' || value[0] >= '0' + static_cast<int>(e->buttons.size()))
                return "--edit " + field + " takes 0, 1 or 2";
            break;
        default:
            // Only boxes marked as digits only are checked here; for the other text boxes the
            // value passes this stage as it is.
            if ((e->flags & kDigitsOnly) && !allDigits(value))
                return "the box of " + field + " takes the digits 0 to 9 only (--edit)";
            break;
    }
    return {};
}

// FIELD=VALUE of --set or --edit, checked and kept in order.
std::string takeFieldValue(const char* option, const std::string& text,
                           std::string (*check)(const std::string& field, const std::string& value),
                           std::vector<std::pair<std::string, std::string>>& list, RenderOptions& o) {
    std::string field, value;
    // Looked at before the split, because "help" has no equals sign and would be refused as
    // malformed. The option's own name is stored, and runBatchRender picks the list to print by
    // it. Parsing goes on, so a later mistake on the command line is still reported.
    if (text == "help") {
        o.listFields = option;
        return {};
    }
    if (!splitPair(text, '=', field, value))
        return std::string("--") + option + " needs FIELD=VALUE, not '" + text + "'";
    // A pair enters the list only after its check, so everything in o.sets and o.edits is known to
    // fit its field. Repeats are kept: "--set columnCount=3 --set columnCount=4" is applied twice,
    // and the later value stands.
    if (std::string why = check(field, value); !why.empty()) return why;
    list.emplace_back(field, value);
    return {};
}

// Shared by the options that name one output file. An empty name has to be refused here, because
// checkOutputs and writeOutputs read an empty name as an output nobody asked for and would pass
// over it in silence.
std::string takeOutput(const char* option, const std::string& value, std::string& file) {
    file = value;
    return value.empty() ? std::string("--") + option + " needs a file name" : std::string();
}

// X1,Y1,X2,Y2:FILE; the file name may hold colons of its own.
std::string takeProfile(const std::string& v, RenderOptions& o) {
    std::string line, file;
    if (!splitPair(v, ':', line, file) || !parseFourNumbers(line, o.profileLine))
        return "--profile needs X1,Y1,X2,Y2:FILE with four numbers, not '" + v + "'";
    // hasProfile alone decides later that a profile is written, so it may not be set beside an
    // empty name.
    if (file.empty()) return std::string("--profile needs a file name after the colon");
    o.hasProfile = true;
    o.profileFile = file;
    return std::string();
}

// The boxes --edit types into, as the "Data" dialog declares them: the
// number boxes (those taking digits only said so), the check boxes and the
// radio groups.
std::string editBoxesHelp() {
    // Builds the sentence from the dialog's own control table, the one checkEdit looks fields up
    // in, so a box added to the dialog shows up in the help without a change here.
    auto scratch = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgData probe(*scratch, ui);
    const ExchangeTable t = probe.table();
    std::string numbers, digits, checks, radios;
    auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : " ") + item; };
    for (const ExchangeEntry& e : t.entries()) {
        // findField gives one entry for a name; comparing its address with this entry keeps that
        // one and drops further controls of the same field. The comparison holds only because both
        // pointers lead into the same table t.
        if ((e.flags & kReadOnly) || t.findField(e.name) != &e) continue;
        if (e.kind == ControlKind::CheckBox) {
            add(checks, e.name);
        } else if (e.kind == ControlKind::RadioGroup) {
            // The choices count from 0, so a group of three buttons is written as "0 to 2".
            radios += (radios.empty() ? "" : ", ") + e.name + " 0 to " + std::to_string(e.buttons.size() - 1);
        } else {
            add(numbers, e.name);
            // A digits-only box is named in both lists: first among all number boxes, then among
            // those with the narrower rule.
            if (e.flags & kDigitsOnly) add(digits, e.name);
        }
    }
    return "The boxes: " + numbers + " (numbers; " + digits + " digits only); check boxes " + checks +
           " take 0 or 1; the choices " + radios + ", as SETTINGS below says.";
}

// One option: its name, the word its help writes for its value (null: it
// takes none), its help text as one paragraph, and what it does with its
// value (an empty result, or the reason of a usage error).
struct OptionRow {
    // The name without its dashes. getopt_long gets this very pointer, and parseRenderOptions
    // compares it with the word as typed.
    const char* name;
    // Also decides the parsing: a row with a word here requires a value, a row with null refuses
    // one.
    const char* argument;
    std::string help;
    // A plain function pointer, so the lambdas in the table cannot capture anything. That is why
    // the --canvas row formats kMaxCanvasSide again in its message instead of using the local text
    // its help uses.
    std::string (*take)(const std::string& value, RenderOptions& o);
};

// The one list of options. The order of the rows is the order of the help and of
// renderOptionNames, and a row's index is its getopt code less 256. An option is added by adding a
// row; neither the parser nor the help needs a change.
const std::vector<OptionRow>& optionTable() {
    const std::string side = std::to_string(kMaxCanvasSide);
    // Built on the first call and kept for the life of the program, so references to its rows and
    // pointers to their names stay valid. The help of --edit builds a dialog to list its boxes,
    // which thus happens once for this table.
    static const std::vector<OptionRow> table = {
        {"config", "FILE", "the configuration file read at start-up",
         [](const std::string& v, RenderOptions& o) {
             o.hasConfig = true;
             o.configFile = v;
             return std::string();
         }},
        {"set", "FIELD=VALUE",
         "set a field of the program state before the survey (repeatable). FIELD is a name as in the --state "
         "output; integers are decimal, maskColor may be hex (0x...). The readiness flags, paletteCount and the "
         "strategy selectors are set by the program only; \"--set help\" lists the fields, and SETTINGS below describes them. roundTicks=1 puts the axes' ticks, the color scale's "
         "labels and the contour levels on round values; markClipping=1 marks the ends of the color range that "
         "values go beyond; autoRangeKind=1 takes the automatic range over the whole z range; equalScale=1 gives both axes "
         "one scale (2: x times the cosine of the mean latitude; --detect makes 1 into 2 for fields named longitude "
         "and latitude); titlesFromHeader=1 fills the empty axis and scale titles from the file's header names.",
         [](const std::string& v, RenderOptions& o) { return takeFieldValue("set", v, checkSet, o.sets, o); }},
        {"edit", "FIELD=VALUE",
         "type VALUE into the \"Data\" dialog's box of FIELD after the survey, before its OK (repeatable). " +
             editBoxesHelp() +
             " Typing into colorZmin or colorZmax turns the automatic color range off, as putting the cursor there "
             "does on screen. \"--edit help\" lists the boxes.",
         [](const std::string& v, RenderOptions& o) { return takeFieldValue("edit", v, checkEdit, o.edits, o); }},
        {"palette", "FILE",
         "load the palette as the image settings dialog's Load button does, and select display mode 0 (Palette); "
         "a palette that cannot be read ends the run",
         [](const std::string& v, RenderOptions& o) {
             o.hasPalette = true;
             o.paletteFile = v;
             return std::string();
         }},
        {"shade-by", "FILE",
         "after the grid is loaded, read FILE as the data file was read (the same settings, survey and load) and "
         "shade the map by its relief, shading turned on, as Map > \"Shade by...\" does; a file that cannot be "
         "read, or whose grid differs from the data's in size or extent, ends the run",
         [](const std::string& v, RenderOptions& o) {
             // renderWithOptions takes an empty shadeByFile to mean that no relief is wanted, so
             // an empty name must be an error here or the option would be ignored.
             if (v.empty()) return std::string("--shade-by needs a file name");
             o.shadeByFile = v;
             return std::string();
         }},
        {"answer", "yes|no", "the answer to every Yes/No question (default: yes)",
         [](const std::string& v, RenderOptions& o) {
             if (v != "yes" && v != "no") return "--answer takes yes or no, not '" + v + "'";
             o.answer = v == "yes" ? Answer::Yes : Answer::No;
             return std::string();
         }},
        {"click", "X,Y",
         "a left click on the view at client pixel X,Y after the image is built; the point box lines go to "
         "standard output",
         [](const std::string& v, RenderOptions& o) {
             std::string x, y;
             // Splits at the first comma, so "1,2,3" fails on its second half "2,3". Negative
             // pixels pass, as parseInt takes a minus sign.
             if (!splitPair(v, ',', x, y) || !parseInt(x, o.clickX) || !parseInt(y, o.clickY))
                 return "--click needs X,Y in whole pixels, not '" + v + "'";
             o.hasClick = true;
             return std::string();
         }},
        {"output", "FILE",
         "write the painted view as a picture: an SVG or PDF document when FILE ends in .svg or .pdf (in any "
         "case), with the map as an image of its pixels and everything else as lines and text; a PNG file for "
         "every other name",
         [](const std::string& v, RenderOptions& o) { return takeOutput("output", v, o.outputFile); }},
        {"canvas", "WxH",
         "the size of the view in pixels (default: just large enough for the map, its axes and its scale); at "
         "most " + side + " a side, also when it is the default. The map itself (mapWidth by mapHeight) is built "
         "whole whatever the view, and may be at most " + side + " pixels a side too.",
         [](const std::string& v, RenderOptions& o) {
             std::string w, h;
             // "800x600" splits at the x into 800 and 600. The bounds are tested only after both
             // halves have parsed, so they never judge a leftover value, and "0x600" is refused as
             // below 1.
             if (!splitPair(v, 'x', w, h) || !parseInt(w, o.canvasWidth) || !parseInt(h, o.canvasHeight) ||
                 o.canvasWidth < 1 || o.canvasHeight < 1 || o.canvasWidth > kMaxCanvasSide ||
                 o.canvasHeight > kMaxCanvasSide)
                 return "--canvas needs WxH, each 1 to " + std::to_string(kMaxCanvasSide) + ", not '" + v + "'";
             o.hasCanvas = true;
             return std::string();
         }},
        {"view", "X1,X2,Y1,Y2",
         "show the data rectangle [X1, X2] x [Y1, Y2] in the map instead of the whole survey, as zooming in the "
         "window does: applied after the load, kept within the survey's bounds and at least one grid cell per 64 "
         "map pixels wide and high",
         [](const std::string& v, RenderOptions& o) {
             if (!parseWindow(v, o.view))
                 return "--view needs X1,X2,Y1,Y2 with X1 < X2 and Y1 < Y2, not '" + v + "'";
             o.hasView = true;
             return std::string();
         }},
        {"state", "FILE",
         "write every scalar state field and the pick as JSON, one field a line, by name; doubles carry 17 "
         "significant digits, and a NaN or infinite double is written as the string \"nan\", \"inf\" or \"-inf\". "
         "Texts are always valid UTF-8: control characters are written as \\u00XX, and each byte of a file name "
         "that is not part of a UTF-8 character (a name in another encoding) as \\u00XX of its value.",
         [](const std::string& v, RenderOptions& o) { return takeOutput("state", v, o.stateFile); }},
        {"grid", "FILE", "write the data grid as text: one row per line from row 0, values with 17 significant digits",
         [](const std::string& v, RenderOptions& o) { return takeOutput("grid", v, o.gridFile); }},
        {"map", "FILE", "write the map grid the same way (row 0 is the bottom row of the picture)",
         [](const std::string& v, RenderOptions& o) { return takeOutput("map", v, o.mapFile); }},
        {"profile", "X1,Y1,X2,Y2:FILE",
         "write the profile along the straight line from the data point X1,Y1 to X2,Y2 as CSV: a header line "
         "\"distance,x,y,z\", then one line per map pixel along the line with the distance from X1,Y1 and the "
         "point in data units and z as the window's readout reads it at that pixel (\"nan\" where it shows no "
         "value, also off the view); the samples the window takes for a line drawn on the same view, with the same "
         "map size and --view. Numbers carry 17 significant digits. The line is drawn over the map of the --output "
         "picture, black on a white edge, as the window draws it.",
         takeProfile},
        {"figure", nullptr,
         "paint the map as a figure: its axes, scale, contours and titles only, without the header lines and the "
         "point box (--click still prints the point's lines), in a picture cropped to them with a margin of "
         "8 pixels; --canvas is then ignored. For PNG, SVG and PDF alike",
         [](const std::string&, RenderOptions& o) {
             o.figure = true;
             return std::string();
         }},
        {"scale", "N",
         "paint the picture at N pixels for each pixel of the view (N = 1 to 8, default 1): a PNG N times as "
         "wide and high, its texts drawn at N times their size and its lines N pixels thick, not an enlarged "
         "picture; an SVG or PDF page N times as large (N x 0.75 points a view pixel)",
         [](const std::string& v, RenderOptions& o) {
             // A refused value may already stand in o.scale, which does no harm to a run since
             // every reason returned from here ends the parsing.
             if (!parseInt(v, o.scale) || o.scale < 1 || o.scale > kMaxScale)
                 return "--scale takes a whole number from 1 to " + std::to_string(kMaxScale) + ", not '" + v + "'";
             return std::string();
         }},
        {"force", nullptr,
         "replace an output file that is write-protected (one the run has no write permission for, or, for root, "
         "one without any write permission); without it such a file is refused and nothing is written",
         [](const std::string&, RenderOptions& o) {
             o.force = true;
             return std::string();
         }},
        {"detect", nullptr,
         "fill the data file settings from the file's own layout (its header lines, field separator, decimal "
         "mark, field count, x, y and z fields, no-data value, and grid repair for scattered points) before the "
         "survey, as the window does for a file named on its command line; --set values given too are set "
         "first and overridden where the file says otherwise. Without it, a file that disagrees with the "
         "settings gets one line \"gridtint: note: ...\" on standard error and is read as the settings say.",
         [](const std::string&, RenderOptions& o) {
             o.detect = true;
             return std::string();
         }},
        {"help", nullptr, "show this text and exit",
         [](const std::string&, RenderOptions& o) {
             o.help = true;
             return std::string();
         }},
        {"version", nullptr, "show the program's version and exit",
         [](const std::string&, RenderOptions& o) {
             o.version = true;
             return std::string();
         }},
    };
    return table;
}

// text broken into lines that start at column `indent` and end by column
// kHelpWidth; the first line starts where `line` ends.
void wrapInto(std::string& out, std::string line, const std::string& text, std::size_t indent) {
    // line is passed by value and serves twice: it arrives as the text already in the left column
    // and then becomes the line being filled. An empty text still gives that first line, because
    // the last line is written after the loop.
    std::size_t at = 0;
    bool lineHasText = false;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The 1 is the blank before the word. With 70 columns filled, a word of 8 gives 79 and
        // stays, while a word of 9 gives 80 and moves down. A line without text never breaks, so a
        // word longer than the room gets a line of its own and runs over the width instead of
        // leaving an empty line above it.
        if (lineHasText && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + '\n';
            line = std::string(indent, ' ');
            lineHasText = false;
        }
        if (lineHasText) line += ' ';
        line += word;
        lineHasText = true;
    }
    out += line + '\n';
}

std::string optionsHelp() {
    std::string out;
    for (const OptionRow& row : optionTable()) {
        std::string left = std::string(kHelpIndent, ' ') + "--" + row.name;
        if (row.argument) left += std::string(" ") + row.argument;
        // Two blanks must fit between the left part and the text. "    --edit FIELD=VALUE" has 22
        // characters, and 22 + 2 = 24 still shares its line. The --profile row is longer, so it
        // stands alone and its text starts below.
        if (left.size() + 2 > kHelpTextColumn) {
            out += left + '\n';
            left.clear();
        }
        // Pads a short left part up to the text column. After the clear above it makes a wholly
        // blank left column, so both cases go on alike.
        left.resize(kHelpTextColumn, ' ');
        wrapInto(out, left, row.help, kHelpTextColumn);
    }
    return out;
}

// The settings section: a heading line for each group, then a paragraph a
// setting, laid out as the options are.
std::string settingsHelp() {
    std::string out;
    // Walks all fields once for each group, so the groups come in the order of settingGroups and
    // the fields within one in the order of stateFields.
    for (const SettingGroup& group : settingGroups()) {
        out += std::string(kHelpIndent, ' ') + group.title + ":\n";
        for (const StateField& f : stateFields()) {
            // A settable field without a group, or with a key no group has, is accepted by --set
            // but does not appear in this section. The key is turned into a string so that the
            // texts are compared, not their addresses.
            if (!f.settable || !f.group || std::string(f.group) != group.key) continue;
            std::string left = std::string(kHelpIndent, ' ') + f.name;
            if (left.size() + 2 > kHelpTextColumn) {
                out += left + '\n';
                left.clear();
            }
            left.resize(kHelpTextColumn, ' ');
            // A place among the fixed lines goes before the named-line form, so the kept flag is
            // only asked of fields that have no such place.
            const std::string where = f.configLine ? "on " + keptWhere(f) : f.kept ? "on a named line" : "not kept";
            wrapInto(out, left,
                     std::string(f.help) + " Takes " + fieldWants(f) + "; starts at " + startText(f) + "; " + where +
                         ".",
                     kHelpTextColumn);
        }
        out += '\n';
    }
    return out;
}

// Returns the reason of a usage error, or an empty text. It runs at the end of parsing, before any
// data is read, so a clash of names costs no work. Files are compared by their fileKey, not by the
// spelling of their paths.
std::string checkOutputs(const RenderOptions& o) {
    struct Named {
        // How the message speaks of the file: a phrase for an input, the option itself for an
        // output.
        std::string what;
        std::string path;
        FileKey key;
    };
    std::vector<Named> inputs, outputs;
    auto add = [](std::vector<Named>& list, std::string what, const std::string& path) {
        // Options that were not given leave an empty path and drop out here, so the calls below
        // need no test of their own.
        if (!path.empty()) list.push_back({std::move(what), path, fileKey(path)});
    };
    add(inputs, "the data file", o.dataFile);
    // Without --config the run still reads the start-up name, so that name is taken from a fresh
    // AppState and guarded just the same.
    add(inputs, "the configuration file", o.hasConfig ? o.configFile : std::make_unique<AppState>()->configFileName);
    if (o.hasPalette) add(inputs, "the palette file", o.paletteFile);
    add(inputs, "the --shade-by file", o.shadeByFile);
    add(outputs, "--output", o.outputFile);
    add(outputs, "--state", o.stateFile);
    add(outputs, "--grid", o.gridFile);
    add(outputs, "--map", o.mapFile);
    if (o.hasProfile) add(outputs, "--profile", o.profileFile);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Named& out = outputs[i];
        for (const Named& in : inputs)
            if (sameFile(out.key, in.key))
                return out.what + " '" + out.path + "' is " + in.what +
                       "; an output never replaces a file the run reads";
        // Looks only at earlier outputs, so a pair is tested once and the message names the two in
        // the order of the list: with --output and --map on one file, the output is entry 0, the
        // map entry 1, and the clash is found at i = 1.
        for (std::size_t j = 0; j < i; ++j)
            if (sameFile(out.key, outputs[j].key))
                return outputs[j].what + " and " + out.what + " name the same file '" + out.path +
                       "'; each output needs a file of its own";
        // The rename would replace it without a word, where a plain write
        // would be refused.
        if (!o.force && writeProtected(out.path))
            return out.what + " '" + out.path + "' is write-protected; give --force to replace it";
    }
    return {};
}

// Plays the user who accepts the Data dialog as filled, typing the --edit
// values just before its OK.
void typeEdits(DlgData& d, const RenderOptions& o) {
    // The edits go through a simulated user and not straight into the dialog's data, so that
    // whatever the controls do when touched happens too. They are typed in command-line order, so
    // an edit that affects another box must come before the one meant to stand.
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

// Takes long long so that the sizes too large for an int can still be printed in the messages that
// refuse them.
std::string sideText(long long w, long long h) { return std::to_string(w) + " x " + std::to_string(h); }

// Refuses, before anything is built, a map whose view or whose own size is
// beyond the bound; empty when it is within. No data can make the default
// view smaller than the map's rectangle, and the map is built whole however
// little of it a view shows.
std::string checkMapBound(const AppState& s, bool canvasGiven) {
    const std::string bound = "more than " + std::to_string(kMaxCanvasSide) + " a side";
    if (!canvasGiven) {
        // The sizes are computed as long long, so settings that place the map far out are compared
        // by their true size.
        long long w = 0, h = 0;
        mapCanvasSize(s, w, h);
        if (w > kMaxCanvasSide || h > kMaxCanvasSide)
            return "the view would need at least " + sideText(w, h) + " pixels, " + bound +
                   "; give --canvas to paint a part of it";
    }
    // Tested even when --canvas is given, since a small view does not make the map itself smaller.
    if (s.mapWidth > kMaxCanvasSide || s.mapHeight > kMaxCanvasSide)
        return "the map would be " + sideText(s.mapWidth, s.mapHeight) + " pixels, " + bound;
    return {};
}

// The grids are written as they are formatted, the picture is encoded
// first; every file is written beside its target before the first one is
// replaced, so that a run that cannot write one of them leaves all of them
// as they were.
bool writeOutputs(const RenderOptions& o, const AppState& s, const std::function<bool(std::string&)>& encode,
                  const Profile& profile, RenderServices& io) {
    // Holds the finished picture of whatever format, the name notwithstanding. It is declared
    // before the list of files because the picture's source refers to it and reads it only inside
    // replaceFiles.
    std::string png;
    // Encoding comes before everything else: a failure here leaves no file begun, and a figure's
    // temporary changes to the state are undone before stateJson reads it below.
    if (!o.outputFile.empty() && !encode(png)) {
        io.errorLine(std::string(kProgram) + ": cannot write " + o.outputFile);
        return false;
    }
    std::vector<std::pair<std::string, ByteSource>> files;
    if (!o.stateFile.empty())
        files.emplace_back(o.stateFile, [json = stateJson(s)](const ByteSink& sink) { return sink(json); });
    if (!o.gridFile.empty())
        files.emplace_back(o.gridFile, [&s](const ByteSink& sink) { return writeGridText(s.dataGrid, sink); });
    if (!o.mapFile.empty())
        files.emplace_back(o.mapFile, [&s](const ByteSink& sink) { return writeGridText(s.mapGrid, sink); });
    if (!o.outputFile.empty())
        files.emplace_back(o.outputFile, [&png](const ByteSink& sink) { return sink(png); });
    if (o.hasProfile)
        files.emplace_back(o.profileFile, [&profile](const ByteSink& sink) { return writeProfileCsv(profile, sink); });
    if (io.stopRequested) {
        // Each piece of each file first looks whether the run is to stop: a
        // stopped write fails, and its temporary goes with it.
        for (auto& file : files) {
            auto& source = file.second;
            // The capture copies the old source before the assignment replaces it, so the new one
            // calls the original and not itself. The first test covers a source that sends no
            // piece at all, the inner one each piece it sends.
            source = [source, stop = io.stopRequested](const ByteSink& sink) {
                if (stop()) return false;
                return source([&sink, &stop](std::string_view piece) { return !stop() && sink(piece); });
            };
        }
    }
    std::string failed;
    if (replaceFiles(files, failed)) return true;
    // A stop that was asked for is not an error to report, so the run ends without a message but
    // still counts as failed.
    if (io.stopRequested && io.stopRequested()) return false;
    io.errorLine(std::string(kProgram) + ": cannot write " + failed +
                 (linkRefused(failed) ? ": it leads through another user's link in a folder shared by all (sticky), "
                                        "which is not followed"
                                      : ""));
    return false;
}

}  // namespace

// "NAME  WHAT IT TAKES", one line a field, the name first so that a shell's
// completion can cut it out.
std::vector<std::string> settableFieldLines() {
    std::vector<std::string> lines;
    for (const StateField& f : stateFields())
        if (f.settable) lines.push_back(std::string(f.name) + "  " + fieldWants(f));
    return lines;
}

// One line for each box --edit can fill: its name, two blanks and what it takes. It reads the same
// control table as checkEdit, so a name listed here is a name accepted there.
std::vector<std::string> editBoxLines() {
    auto scratch = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgData probe(*scratch, ui);
    const ExchangeTable t = probe.table();
    std::vector<std::string> lines;
    for (const ExchangeEntry& e : t.entries()) {
        // A field with two controls (a box and its arrows) is listed once.
        if ((e.flags & kReadOnly) || t.findField(e.name) != &e) continue;
        // The kind is asked first; the digits-only flag matters only for controls that are neither
        // check boxes nor radio groups.
        std::string takes = e.kind == ControlKind::CheckBox     ? "0 or 1"
                            : e.kind == ControlKind::RadioGroup ? "0 to " + std::to_string(e.buttons.size() - 1)
                            : (e.flags & kDigitsOnly)           ? "the digits 0 to 9"
                                                                : "a number";
        lines.push_back(e.name + "  " + takes);
    }
    return lines;
}

// Three fixed texts with the two generated sections between them. Each part ends with a line feed,
// which the printing loop in runBatchRender depends on.
std::string renderHelp() { return kHelpStart + optionsHelp() + kHelpOptionsEnd + settingsHelp() + kHelpEnd; }

// The names without dashes, in table order.
std::vector<std::string> renderOptionNames() {
    std::vector<std::string> names;
    for (const OptionRow& row : optionTable()) names.push_back(row.name);
    return names;
}

// Fills o from the words after the program name. False means a usage error with its reason in
// error. True with help, version or listFields set means that the checks on the data file and the
// outputs were left out, so the caller must deal with those three before it renders. o is expected
// to be fresh, as a data file already in it counts as the first one.
bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, std::string& error) {
    const auto& table = optionTable();
    // getopt_long hands back each long option as 256 + its index in the table.
    constexpr int kFirstCode = 256;
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < table.size(); ++i)
        longOptions.push_back({table[i].name, table[i].argument ? required_argument : no_argument, nullptr,
                               kFirstCode + static_cast<int>(i)});
    // getopt_long finds the end of the list by this entry of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt starts at index 1, so a program name must stand at index 0. The words are copied
    // because getopt wants writable pointers, and the vector must not grow once argv points into
    // it.
    std::vector<std::string> words = {kProgram};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    auto takeDataFile = [&](const std::string& arg) {
        // An empty argument leaves dataFile empty and so ends in the message that no data file was
        // given.
        if (!o.dataFile.empty()) {
            error = "only one data file may be given ('" + o.dataFile + "', '" + arg + "')";
            return false;
        }
        o.dataFile = arg;
        return true;
    };
    // "-": data files come back in order as code 1, whatever POSIXLY_CORRECT
    // says; ":": a missing value comes back as ':'. optind 0 starts afresh.
    optind = 0;
    // Silences getopt's own messages; the reasons are put into error instead, for the caller to
    // print.
    opterr = 0;
    for (;;) {
        int code = getopt_long(argc, argv.data(), "-:h", longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            if (!takeDataFile(optarg)) return false;
            continue;
        }
        if (code == 'h') {
            o.help = true;
            continue;
        }
        if (code == ':' || code == '?') {
            // optopt: the option whose value is missing or not wanted, a
            // short option letter, or 0 for a long name that is not ours.
            std::string named;
            // A code of 256 or more belongs to a row of the table: "--output" as the last word
            // comes back as ':' with optopt 256 plus its index, which leads back to the name.
            if (optopt >= kFirstCode)
                named = std::string("--") + table[static_cast<std::size_t>(optopt - kFirstCode)].name;
            if (code == ':')
                error = "option '" + named + "' needs a value";
            else if (!named.empty())
                error = "option '" + named + "' takes no value";
            else if (optopt != 0)
                error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            else
                error = std::string("unknown option '") + argv[static_cast<std::size_t>(optind - 1)] + "'";
            return false;
        }
        const OptionRow* row = &table[static_cast<std::size_t>(code - kFirstCode)];
        // getopt_long also takes an unambiguous start of a name: only whole
        // names are options, so that a name added later breaks no command.
        const bool separateValue = optarg && optarg == argv[static_cast<std::size_t>(optind - 1)];
        std::string word = argv[static_cast<std::size_t>(optind - (separateValue ? 2 : 1))];
        // For "--set=a=1" the equals sign is at 5, so 3 characters from position 2 give "set".
        // Without one, find returns npos, and npos - 2 is still large enough for substr to take
        // all the rest. "--pal", which getopt would accept for --palette, gives "pal" and is
        // refused.
        if (word.substr(2, word.find('=') - 2) != row->name) {
            error = "unknown option '" + word + "'";
            return false;
        }
        // Every call overwrites error, so an option that went well leaves it empty. Options
        // without a value get an empty text.
        error = row->take(optarg ? optarg : "", o);
        if (!error.empty()) return false;
    }
    // Only words after "--" are left here, and they are data files even when they begin with a
    // dash.
    for (int i = optind; i < argc; ++i)
        if (!takeDataFile(argv[static_cast<std::size_t>(i)])) return false;
    // Comes before the test for a data file, so that "--help" or "--set help" works alone.
    if (o.help || o.version || !o.listFields.empty()) return true;
    if (o.dataFile.empty()) {
        error = "no data file given";
        return false;
    }
    if (o.dataFile.size() > kMaxPathLength) {
        error = "the data file path is longer than " + std::to_string(kMaxPathLength) + " characters";
        return false;
    }
    error = checkOutputs(o);
    return error.empty();
}

// Only line feeds are rewritten, which keeps one message on one line of the stream. The answer is
// added only to Yes/No questions; a plain message ends with its text.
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

// Hands over one row at a time, so the memory needed is that of a single row. A sink that returns
// false ends the writing at once. A grid that was never built counts as success without text, so
// its output becomes an empty file.
bool writeGridText(const Grid<double>& grid, const ByteSink& sink) {
    if (!grid.present()) return true;
    std::string row;
    for (int r = 0; r < grid.rows(); ++r) {
        row.clear();
        for (int c = 0; c < grid.cols(); ++c) {
            if (c) row += ' ';
            appendDouble17(row, grid[r][c]);
        }
        row += '\n';
        if (!sink(row)) return false;
    }
    return true;
}

std::string gridText(const Grid<double>& grid) {
    std::string out;
    // This sink takes everything, so the result has nothing to tell and is left unread.
    writeGridText(grid, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

// Runs the stages in the order the help gives and stops at the first that fails, with no output
// written. It expects options that parseRenderOptions accepted, since it uses their fields and
// names without checking them. Lines for a click go out as soon as they are known, so they may
// appear even when a later stage fails.
int renderWithOptions(const RenderOptions& o, AppState& s, HeadlessUi& ui, RenderServices& io) {
    // The name must be in the state before startUp, which reads the file it names.
    if (o.hasConfig) s.configFileName = o.configFile;
    startUp(s, ui, !o.hasConfig);
    // Comes after startUp so that a --set value wins over the configuration file. The pointer is
    // followed without a test because checkSet has already found the field.
    for (const auto& [field, value] : o.sets) setStateField(s, *findStateField(field), value);

    if (std::string why = checkMapBound(s, o.hasCanvas); !why.empty()) {
        io.errorLine(std::string(kProgram) + ": " + why);
        return kExitFailed;
    }

    // The window's Open chain, with the file given in place of the chooser's
    // answer and every dialog accepted as filled.
    OpenOptions open;
    open.path = o.dataFile;
    // Nobody can fix the file between the preview and the survey here.
    open.endWhenUnopened = true;
    // Each hook is set only when its option was given. A false result from it ends the chain, so a
    // palette that fails to load fails the run.
    if (o.hasPalette)
        open.beforeImage = [&o](AppState& st, Ui& u) { return choosePalette(st, u, o.paletteFile) == StageResult::Done; };
    if (!o.shadeByFile.empty())
        open.beforeMap = [&o](AppState& st, Ui& u) {
            if (loadRelief(st, u, o.shadeByFile) != StageResult::Done) return false;
            // Shading is turned on only after the relief has loaded; beforeMap runs ahead of the
            // map, so the map is built with it.
            st.shading = 1;
            return true;
        };
    if (!o.edits.empty()) open.beforeDataOk = [&o](DlgData& d) { typeEdits(d, o); };
    open.detect = o.detect;
    // On a thread of its own, as in the window; the messages and the
    // progress reach the streams from this one.
    bool opened = false;
    // opened is written inside the chain and read here only after runChainThread has returned. The
    // disagreement hook is set in there too, because it needs the chain's own Ui to pass its line
    // across.
    runChainThread(ui, [&](Ui& chainUi) {
        open.disagreement = [&](const std::string& line) {
            onAskingThread(chainUi, [&] { io.errorLine("gridtint: note: " + line); });
        };
        opened = openDataFile(s, chainUi, open);
    });
    if (!opened) return kExitFailed;
    // Needs the loaded data, as the rectangle is held within the survey's bounds. It comes before
    // the click and the profile, which both work on the view as it is shown.
    if (o.hasView && !showWindow(s, ui, {o.view[0], o.view[1], o.view[2], o.view[3]})) return kExitFailed;

    if (o.hasClick) {
        onLButtonDown(s, ui, o.clickX, o.clickY);
        for (const auto& line : pointBoxLines(s)) io.outputLine(line);
    }

    int w = o.canvasWidth, h = o.canvasHeight;
    // Asked only now, after the load, because the final size may be larger than the least size
    // checkMapBound could work out from the settings.
    if (!o.hasCanvas) canvasSizeFor(s, w, h);
    // The default size follows the settings, which may place the map far
    // out; it gets the same bound as a size given with --canvas.
    if (!o.hasCanvas && (w > kMaxCanvasSide || h > kMaxCanvasSide)) {
        io.errorLine(std::string(kProgram) + ": the view would need " + sideText(w, h) + " pixels, more than " +
                     std::to_string(kMaxCanvasSide) + " a side; give --canvas to paint a part of it");
        return kExitFailed;
    }
    Profile profile;
    std::string why;
    // Sampled before painting, so that a line which gives no profile ends the run before any
    // picture is made.
    if (o.hasProfile && !profileBetween(s, o.profileLine[0], o.profileLine[1], o.profileLine[2], o.profileLine[3],
                                        profile, why)) {
        io.errorLine(std::string(kProgram) + ": --profile: " + why);
        return kExitFailed;
    }
    // The profile's line over the map, as the window draws the line it plots.
    DataLine line;
    if (o.hasProfile) line = {true, o.profileLine[0], o.profileLine[1], o.profileLine[2], o.profileLine[3]};

    const PictureFormat format = pictureFormatOf(o.outputFile);
    if (format != PictureFormat::Png) {
        // A document is painted as it is written; no raster is needed.
        if (io.stopRequested && io.stopRequested()) return kExitFailed;
        auto encode = [&](std::string& bytes) {
            // A figure is painted from the state with the header and the box
            // left out and the map moved to the margin; the state is put back
            // for every other output.
            const FigureState figure(s, o.figure, io.textRenderer, w, h);
            // With --scale the page width is given in points: a view 800 wide at scale 2 gives 800
            // x 0.75 x 2 = 1200. At scale 1 a width of 0.0 is passed and the size is left to
            // encodeVectorView.
            return encodeVectorView(s, w, h, format, o.scale > 1 ? w * kPointsPerPixel * o.scale : 0.0, line, io.textMetrics,
                                    bytes);
        };
        return writeOutputs(o, s, encode, profile, io) ? kExitOk : kExitFailed;
    }
    // Declared outside the block below because scaledText may point into it and must stay valid
    // while the picture is painted. It is filled only when the caller brought metrics but no
    // scaled renderer; with neither, the pointer stays null.
    std::optional<GlyphTextRenderer> ownText;
    ScaledTextRenderer* scaledText = io.scaledText;
    if (!scaledText && io.textMetrics) scaledText = &ownText.emplace(*io.textMetrics);
    RasterSurface surface(0, 0);
    {
        // The braces end the figure's changes to the state as soon as the picture is painted, so
        // writeOutputs finds the state as the stages left it.
        const FigureState figure(s, o.figure, io.textRenderer, w, h);
        // Asked before painting, because the picture's sides grow with the scale: a view of 1000 x
        // 800 at scale 8 means 8000 x 6400 pixels.
        if (!scaledPictureFits(w, h, o.scale, why)) {
            io.errorLine(std::string(kProgram) + ": --scale " + std::to_string(o.scale) + ": " + why);
            return kExitFailed;
        }
        surface = paintScaledPicture(s, w, h, o.scale, line, io.textRenderer, scaledText);
    }
    if (!surface.valid() || surface.width() == 0 || surface.height() == 0) {
        io.errorLine(std::string(kProgram) + ": cannot paint a view of " + std::to_string(w) + " x " +
                     std::to_string(h) + " pixels");
        return kExitFailed;
    }

    // Painting and encoding can each take a while, so a stop that came in during the first is
    // honored before the second begins.
    if (io.stopRequested && io.stopRequested()) return kExitFailed;
    // A caller that supplies no PNG encoder makes this fail, but only when --output was given,
    // since writeOutputs does not call it otherwise.
    auto encode = [&](std::string& bytes) { return io.encodePng && io.encodePng(surface, bytes); };
    return writeOutputs(o, s, encode, profile, io) ? kExitOk : kExitFailed;
}

// The entry point; its result is the exit status. Usage errors end here with their own code,
// before a state is created, and everything after that ends with the codes of renderWithOptions.
int runBatchRender(const std::vector<std::string>& args, RenderServices& io) {
    RenderOptions o;
    std::string error;
    if (!parseRenderOptions(args, o, error)) {
        io.errorLine(std::string(kProgram) + ": " + error);
        io.errorLine(std::string("Try '") + kProgram + " --help' for more information.");
        return kExitUsage;
    }
    // Help and version go before a listing, so "--help --set help" prints the help.
    if (!o.help && !o.version && !o.listFields.empty()) {
        for (const std::string& line : o.listFields == "set" ? settableFieldLines() : editBoxLines())
            io.outputLine(line);
        return kExitOk;
    }
    if (o.help || o.version) {
        // The version gets a line feed of its own so that the loop below can treat both texts
        // alike.
        std::string help = o.help ? renderHelp() : versionLine(kProgram) + "\n";
        std::size_t start = 0;
        // Sends the text line by line without the line feeds. Only text that ends in a line feed
        // is sent, so "a\nb" would print "a" alone; both texts here end in one.
        for (std::size_t nl; (nl = help.find('\n', start)) != std::string::npos; start = nl + 1)
            io.outputLine(help.substr(start, nl - start));
        return kExitOk;
    }
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    // Set before the run starts, since the first question can come as early as start-up.
    ui.defaultAnswer = o.answer;
    ui.onMessage = [&io](const RecordedMessage& m) { io.errorLine(messageLine(m)); };
    ui.onProgress = io.progress;
    // The same stop function is also asked between the later stages and during writing, so one
    // request ends the run wherever it stands.
    ui.cancelWhen = io.stopRequested;
    return renderWithOptions(o, *s, ui, io);
}

}  // namespace gridtint
