// Text with Pango over fontconfig: the shared font map, font descriptions and text layout on a
// Cairo context.
#pragma once

#include "../../cfont.h"

#include <cstddef>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace VSTGUI
{
namespace CairoText
{

// Makes fonts that fontconfig learned since the last call (app font folders) visible.
void reloadFonts();
// Adds the font files of folder to the fonts the toolkit can use; false when it holds none or
// does not exist.
bool addFontFolder(const std::string& folder);
// Calls callback with every family name; false when none can be listed.
template <typename Callback> bool forEachFamily(Callback&& callback);
bool listFamilies(void (*emit)(const char* name, void* user), void* user);
// Drops the shared font map (toolkit exit).
void shutdown();

// Layouts, widths and metrics are kept between paints (per device matrix and surface font
// options) until the fonts are reloaded.
// A layout for one line of text in font on cr (cr's current matrix applies); the caller owns a
// reference. Null on failure.
PangoLayout* makeLayout(cairo_t* cr, const CFontDesc& font, const char* text);
// Draws text in font on cr with its baseline starting at (x, y) in cr's user space, in cr's
// current source; false when it cannot be shaped.
bool showText(cairo_t* cr, const CFontDesc& font, const char* text, double x, double y);
// Logical width of text in font, in font units (pixels at zoom 1).
double textWidth(const CFontDesc& font, const char* text);
// Ascent and descent of font.
void fontMetrics(const CFontDesc& font, double& ascent, double& descent);
// How many shaped texts are kept (for tests).
size_t cachedTextCount();

template <typename Callback> bool forEachFamily(Callback&& callback)
{
    struct Ctx
    {
        Callback* cb;
        bool stop = false;
    } ctx{&callback};
    return listFamilies(
        [](const char* name, void* user)
        {
            auto* c = static_cast<Ctx*>(user);
            if (!c->stop && !(*c->cb)(std::string(name)))
                c->stop = true;
        },
        &ctx);
}

} // namespace CairoText
} // namespace VSTGUI
