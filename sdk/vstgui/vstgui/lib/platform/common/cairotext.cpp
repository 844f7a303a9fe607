#include "cairotext.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <sys/stat.h>

namespace VSTGUI
{
namespace CairoText
{

namespace
{

PangoFontMap* sharedMap = nullptr;
PangoContext* measureContext = nullptr;
cairo_surface_t* measureSurface = nullptr;
cairo_t* measureCairo = nullptr;

PangoFontMap* fontMap()
{
    if (!sharedMap)
        sharedMap = pango_cairo_font_map_new();
    return sharedMap;
}

void dropMeasure()
{
    if (measureContext)
        g_object_unref(measureContext);
    measureContext = nullptr;
    if (measureCairo)
        cairo_destroy(measureCairo);
    measureCairo = nullptr;
    if (measureSurface)
        cairo_surface_destroy(measureSurface);
    measureSurface = nullptr;
}

// Unhinted metrics keep text positions proportional to the zoom.
void setFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoFontDescription* describe(const CFontDesc& font)
{
    PangoFontDescription* desc = pango_font_description_new();
    const char* family = font.getName().data();
    pango_font_description_set_family(desc, family[0] ? family : "sans-serif");
    const double size = font.getSize() > 0. ? font.getSize() : 12.;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, (font.getStyle() & kBoldFace) ? PANGO_WEIGHT_BOLD
                                                                          : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (font.getStyle() & kItalicFace) ? PANGO_STYLE_ITALIC
                                                                           : PANGO_STYLE_NORMAL);
    return desc;
}

PangoLayout* layoutIn(PangoContext* context, const CFontDesc& font, const char* text)
{
    PangoLayout* layout = pango_layout_new(context);
    if (!layout)
        return nullptr;
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (font.getStyle() & (kUnderlineFace | kStrikethroughFace))
    {
        PangoAttrList* attrs = pango_attr_list_new();
        if (font.getStyle() & kUnderlineFace)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.getStyle() & kStrikethroughFace)
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text ? text : "", -1);
    return layout;
}

PangoContext* measuring()
{
    if (!measureContext)
    {
        measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measureCairo = cairo_create(measureSurface);
        measureContext = pango_font_map_create_context(fontMap());
        setFontOptions(measureContext);
        pango_cairo_update_context(measureCairo, measureContext);
    }
    return measureContext;
}

} // namespace

void reloadFonts()
{
    dropMeasure();
    if (sharedMap)
        g_object_unref(sharedMap);
    sharedMap = nullptr;
}

bool addFontFolder(const std::string& folder)
{
    struct stat st
    {
    };
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!FcInit())
        return false;
    const bool added = FcConfigAppFontAddDir(FcConfigGetCurrent(),
                                             reinterpret_cast<const FcChar8*>(folder.c_str()));
    if (added)
        reloadFonts();
    return added;
}

bool listFamilies(void (*emit)(const char* name, void* user), void* user)
{
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fontMap(), &families, &count);
    if (!families)
        return false;
    for (int i = 0; i < count; ++i)
        emit(pango_font_family_get_name(families[i]), user);
    g_free(families);
    return count > 0;
}

void shutdown()
{
    reloadFonts();
}

PangoLayout* makeLayout(cairo_t* cr, const CFontDesc& font, const char* text)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    PangoContext* context = pango_font_map_create_context(fontMap());
    if (!context)
        return nullptr;
    setFontOptions(context);
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = layoutIn(context, font, text);
    g_object_unref(context);
    return layout;
}

double textWidth(const CFontDesc& font, const char* text)
{
    if (!text || !*text)
        return 0.;
    PangoLayout* layout = layoutIn(measuring(), font, text);
    if (!layout)
        return 0.;
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

void fontMetrics(const CFontDesc& font, double& ascent, double& descent)
{
    PangoFontDescription* desc = describe(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(measuring(), desc, nullptr);
    pango_font_description_free(desc);
    if (!metrics)
    {
        ascent = font.getSize() * 0.8;
        descent = font.getSize() * 0.2;
        return;
    }
    ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    descent = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
}

} // namespace CairoText
} // namespace VSTGUI
