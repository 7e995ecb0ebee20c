// SPDX-License-Identifier: GPL-3.0-or-later
// The services the program asks of its window system: message boxes, the
// busy cursor (through the BusyCursor guard), repaint requests, file
// choosers, starting the editor and running modal dialogs.
//
// It does not draw (see surface.h) and holds no program state. The window
// program implements it with Qt; tests and the batch renderer use HeadlessUi.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/color.h"

namespace gridtint {

class Dialog;
class RasterSurface;
class TextRenderer;

// The caption of every message box.
inline constexpr const char* kAppTitle = "gridtint";

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };
enum class DialogResult { Ok, Cancel };

// How Export image paints the view: as the window shows it or as a figure
// (the map with its axes, scale, contours and titles, cropped to them), at
// how many picture pixels per view pixel in a PNG (scale, or as many as
// make the picture pixelsWide pixels wide when that is above 0; never
// fewer than 1), and how wide in points an SVG or PDF page is (0: 0.75 pt
// a view pixel, 96 pixels to the inch).
struct PictureChoice {
    bool figure = false;
    double scale = 1.0;
    double pixelsWide = 0.0;
    double pointsWide = 0.0;
};

struct FileFilter {
    std::string description;
    std::string pattern;
};

class Ui {
public:
    virtual ~Ui() = default;

    // A modal box captioned kAppTitle; OK boxes carry the warning icon,
    // Yes/No boxes the question icon. Returns the button pressed.
    virtual Answer messageBox(const std::string& text, Buttons buttons) = 0;

    // Requests a full repaint of the view, background erased.
    virtual void invalidate() = 0;

    // mode 0 opens, 1 saves. On a confirmed choice path becomes the chosen
    // file and the result is true; otherwise path is left as it was. A save
    // chooser that offers several types ("*.ext") gives a name typed without
    // an extension the one of the type chosen.
    virtual bool chooseFile(int mode, const std::string& title,
                            const std::vector<FileFilter>& filter, std::string& path) = 0;

    // Starts program (looked up on the search path) with one argument, no
    // shell, and waits for it to end. False when it could not be started.
    virtual bool runProgram(const std::string& program, const std::string& argument) = 0;

    // Opens a local file (the manual) in the desktop's viewer for it, without
    // waiting. False when no viewer could be started.
    virtual bool openDocument(const std::string& path) {
        (void)path;
        return false;
    }

    // Runs a dialog modally until one of its handlers ends it.
    virtual DialogResult runModal(Dialog& dialog) = 0;

    // Writes the view as it is painted now (its client area) to path, whole
    // or not at all: an SVG or PDF document when the name ends in .svg or
    // .pdf, in any case, else a PNG. False when it could not be written; any old
    // file is then left as it was.
    virtual bool saveViewImage(const std::string& path) = 0;
    // The same painted as choice says; a window without its own way to do
    // so saves the plain view.
    virtual bool exportViewImage(const std::string& path, const PictureChoice& choice) {
        (void)choice;
        return saveViewImage(path);
    }
    // The picture pixels per view pixel of the screen the view is on (2 on
    // a screen of twice the usual pixels), the scale Export image proposes.
    virtual double devicePixelScale() const { return 1.0; }

    // Puts the view as it is painted now (its client area) on the desktop's
    // clipboard as a PNG picture, with text beside it as plain text when
    // text is not empty. False when there is no clipboard or no picture.
    virtual bool copyView(const std::string& text) {
        (void)text;
        return false;
    }

    // How far a long read of a file has come: 0 to 100 while it runs, -1
    // once it has ended. A window shows it and keeps painting meanwhile;
    // no command may run before the read has ended.
    virtual void progress(int percent) = 0;

    // The desktop's color chooser, titled title, starting at color. On a
    // confirmed choice color becomes the chosen one and the result is true;
    // otherwise color is left as it was. Without a chooser: false.
    virtual bool chooseColor(const std::string& title, Color& color) {
        (void)title;
        (void)color;
        return false;
    }
    // Asked before each block of a data file is read, whatever the file's
    // size: true stops that read, which then fails as a file that cannot be
    // read further. Must be cheap, and safe to ask from a chain's thread
    // (runChain) while the Ui's own thread goes on.
    virtual bool cancelRequested() { return false; }

    // Runs a chain of stages, work, to its end with the Ui it is to use. A
    // window runs it on a thread of its own and stays live meanwhile,
    // answering what the chain asks (platform/chain_thread.h); here it runs
    // at once with this Ui.
    virtual void runChain(const std::function<void(Ui&)>& work) { work(*this); }

    // A short note in the status bar's message pane, where there is one
    // ("Saved PATH"); an empty text puts the idle text back.
    virtual void showStatus(const std::string& text) { (void)text; }

    // A first picture of a file still being read: paints the view at the
    // size asked for, texts drawn by the renderer given; or only its
    // top-left part, in any order, when the rest would be white paper.
    using PreviewPaint = std::function<RasterSurface(int width, int height, TextRenderer* text)>;
    // Data files of at least this many bytes get such a picture while they
    // are read; negative: none ever (a Ui without a view to show it).
    virtual long long previewFromBytes() const { return -1; }
    // Shows paint's picture in the view in place of the one from before
    // the running chain, until it is withdrawn (an empty paint) or the
    // chain ends. Never shown over a picture painted from the state.
    virtual void showPreview(PreviewPaint paint) { (void)paint; }

protected:
    // true shows the wait cursor, false the arrow; takes effect at once.
    // Only BusyCursor calls it: on when the outermost guard opens, off when
    // it closes, so the calls alternate and start with on.
    virtual void setBusyCursor(bool on) = 0;

private:
    friend class BusyCursor;
    int busyDepth_ = 0;  // the BusyCursor guards open on this Ui
};

// Shows the wait cursor for as long as it lives. Guards nest: only the
// outermost one switches the cursor, so a stage run inside another, or one
// that returns early, leaves the cursor as its caller expects. Painting
// never opens one.
class BusyCursor {
public:
    explicit BusyCursor(Ui& ui) : ui_(ui) {
        if (ui_.busyDepth_++ == 0) ui_.setBusyCursor(true);
    }
    ~BusyCursor() {
        if (--ui_.busyDepth_ == 0) ui_.setBusyCursor(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Ui& ui_;
};

// Shorthand for the OK box every failure uses.
inline void showMessage(Ui& ui, const std::string& text) { ui.messageBox(text, Buttons::Ok); }

}  // namespace gridtint
