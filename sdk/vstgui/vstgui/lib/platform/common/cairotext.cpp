#include "cairotext.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace VSTGUI
{
namespace CairoText
{

namespace
{

// Shaping is most of the cost of a paint, so layouts are kept between paints. A layout is only
// valid for the device matrix and the surface font options of the context it was made for, so
// there is one cache per such combination; the translation part of the matrix plays no part.
struct ShapedText
{
    PangoLayout* layout = nullptr;
    double baseline = 0.;
    double width = 0.;
};

struct Metrics
{
    double ascent = 0.;
    double descent = 0.;
};

struct Shaper
{
    PangoContext* context = nullptr;
    double xx = 1., yx = 0., xy = 0., yy = 1.;
    cairo_font_options_t* surfaceOptions = nullptr;
    std::unordered_map<std::string, ShapedText> texts;
};

// Bounds on what is kept: a few zoom factors and back ends at once, and enough texts for a
// full editor; past that a cache starts over rather than growing with every value shown.
constexpr size_t kMaxShapers = 6;
constexpr size_t kMaxTexts = 1024;
constexpr size_t kMaxMetrics = 64;

PangoFontMap* sharedMap = nullptr;
cairo_surface_t* measureSurface = nullptr;
cairo_t* measureCairo = nullptr;
// Kept on the heap and never destroyed at exit: what they point to lives until the fonts are
// reloaded or the toolkit shuts down, and must stay reachable until then.
struct Caches
{
    std::vector<Shaper> shapers;
    std::unordered_map<std::string, Metrics> metrics;
};
Caches& caches()
{
    static Caches* const kept = new Caches;
    return *kept;
}

PangoFontMap* fontMap()
{
    if (!sharedMap)
        sharedMap = pango_cairo_font_map_new();
    return sharedMap;
}

void dropTexts(Shaper& shaper)
{
    for (auto& entry : shaper.texts)
        if (entry.second.layout)
            g_object_unref(entry.second.layout);
    shaper.texts.clear();
}

void dropShaper(Shaper& shaper)
{
    dropTexts(shaper);
    if (shaper.context)
        g_object_unref(shaper.context);
    shaper.context = nullptr;
    if (shaper.surfaceOptions)
        cairo_font_options_destroy(shaper.surfaceOptions);
    shaper.surfaceOptions = nullptr;
}

void dropCaches()
{
    for (auto& shaper : caches().shapers)
        dropShaper(shaper);
    caches().shapers.clear();
    caches().metrics.clear();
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

// The family, then size and style as raw bytes: looked up for every text drawn.
std::string fontKey(const CFontDesc& font)
{
    const double size = font.getSize();
    const int32_t style = font.getStyle();
    std::string key(font.getName().data());
    key += '\0';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&style), sizeof style);
    return key;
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

// The cache whose context matches cr's device matrix and surface font options; made (and its
// context set up from cr) on first use.
Shaper* shaperFor(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    auto& shapers = caches().shapers;
    Shaper* found = nullptr;
    for (auto& s : shapers)
        if (s.xx == m.xx && s.yx == m.yx && s.xy == m.xy && s.yy == m.yy &&
            cairo_font_options_equal(s.surfaceOptions, options))
        {
            found = &s;
            break;
        }
    if (found)
    {
        cairo_font_options_destroy(options);
        return found;
    }
    PangoContext* context = pango_font_map_create_context(fontMap());
    if (!context)
    {
        cairo_font_options_destroy(options);
        return nullptr;
    }
    setFontOptions(context);
    pango_cairo_update_context(cr, context);
    if (shapers.size() >= kMaxShapers)
    {
        dropShaper(shapers.front());
        shapers.erase(shapers.begin());
    }
    Shaper made;
    made.context = context;
    made.xx = m.xx;
    made.yx = m.yx;
    made.xy = m.xy;
    made.yy = m.yy;
    made.surfaceOptions = options;
    shapers.push_back(std::move(made));
    return &shapers.back();
}

const ShapedText* shape(cairo_t* cr, const CFontDesc& font, const char* text)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    Shaper* shaper = shaperFor(cr);
    if (!shaper)
        return nullptr;
    std::string key = fontKey(font) + (text ? text : "");
    auto it = shaper->texts.find(key);
    if (it != shaper->texts.end())
        return &it->second;
    PangoLayout* layout = layoutIn(shaper->context, font, text);
    if (!layout)
        return nullptr;
    if (shaper->texts.size() >= kMaxTexts)
        dropTexts(*shaper);
    ShapedText shaped;
    shaped.layout = layout;
    shaped.baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    shaped.width = static_cast<double>(logical.width) / PANGO_SCALE;
    return &shaper->texts.emplace(std::move(key), shaped).first->second;
}

cairo_t* measuring()
{
    if (!measureCairo)
    {
        measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measureCairo = cairo_create(measureSurface);
    }
    return measureCairo;
}

} // namespace

void reloadFonts()
{
    dropCaches();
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
    const ShapedText* shaped = shape(cr, font, text);
    if (!shaped)
        return nullptr;
    return PANGO_LAYOUT(g_object_ref(shaped->layout));
}

bool showText(cairo_t* cr, const CFontDesc& font, const char* text, double x, double y)
{
    const ShapedText* shaped = shape(cr, font, text);
    if (!shaped)
        return false;
    cairo_move_to(cr, x, y - shaped->baseline);
    pango_cairo_show_layout(cr, shaped->layout);
    return true;
}

double textWidth(const CFontDesc& font, const char* text)
{
    if (!text || !*text)
        return 0.;
    const ShapedText* shaped = shape(measuring(), font, text);
    return shaped ? shaped->width : 0.;
}

void fontMetrics(const CFontDesc& font, double& ascent, double& descent)
{
    auto& metricsCache = caches().metrics;
    std::string key = fontKey(font);
    auto it = metricsCache.find(key);
    if (it != metricsCache.end())
    {
        ascent = it->second.ascent;
        descent = it->second.descent;
        return;
    }
    Shaper* shaper = shaperFor(measuring());
    PangoFontMetrics* metrics = nullptr;
    if (shaper)
    {
        PangoFontDescription* desc = describe(font);
        metrics = pango_context_get_metrics(shaper->context, desc, nullptr);
        pango_font_description_free(desc);
    }
    if (!metrics)
    {
        ascent = font.getSize() * 0.8;
        descent = font.getSize() * 0.2;
        return;
    }
    ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    descent = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    if (metricsCache.size() >= kMaxMetrics)
        metricsCache.clear();
    metricsCache.emplace(std::move(key), Metrics{ascent, descent});
}

size_t cachedTextCount()
{
    size_t count = 0;
    for (const auto& shaper : caches().shapers)
        count += shaper.texts.size();
    return count;
}

} // namespace CairoText
} // namespace VSTGUI
