// SPDX-License-Identifier: GPL-3.0-or-later
// The cairo functions the drawing surfaces call, taken from the library the
// first time one needs it. Only PDF pictures, the glyph places of an SVG
// and the texts of a scaled picture need cairo, and linking it would load
// it and a score of libraries it pulls in (X11, fontconfig, freetype...) at
// every start of the programs, a PNG render's included: several
// milliseconds of each batch run.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

namespace gridtint {

#define GRIDTINT_CAIRO_FUNCTIONS(X) \
    X(cairo_clip) X(cairo_create) X(cairo_destroy) X(cairo_fill) X(cairo_font_extents) \
    X(cairo_font_options_create) X(cairo_font_options_destroy) X(cairo_font_options_set_hint_metrics) \
    X(cairo_font_options_set_hint_style) X(cairo_get_scaled_font) X(cairo_get_source) X(cairo_glyph_free) \
    X(cairo_image_surface_create) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride) \
    X(cairo_line_to) X(cairo_move_to) X(cairo_pattern_set_filter) X(cairo_pdf_surface_create_for_stream) \
    X(cairo_pdf_surface_set_metadata) X(cairo_rectangle) X(cairo_restore) X(cairo_save) X(cairo_scale) \
    X(cairo_scaled_font_text_to_glyphs) X(cairo_select_font_face) X(cairo_set_font_options) \
    X(cairo_set_font_size) X(cairo_set_line_cap) X(cairo_set_line_width) X(cairo_set_source_rgb) \
    X(cairo_set_source_surface) X(cairo_show_text_glyphs) X(cairo_status) X(cairo_stroke) \
    X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_mark_dirty) \
    X(cairo_surface_status) \
    X(cairo_text_cluster_free) X(cairo_text_extents)

struct CairoApi {
#define GRIDTINT_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
    GRIDTINT_CAIRO_FUNCTIONS(GRIDTINT_CAIRO_POINTER)
#undef GRIDTINT_CAIRO_POINTER
};

// The functions, loaded once; nullptr when the library or one of them
// cannot be found, and then every later call says the same.
const CairoApi* cairoApi();

}  // namespace gridtint
