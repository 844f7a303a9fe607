// Pixel probes of the draw context through the off-screen back end, and font families.
#include "VstguiTestSupport.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"
#include "vstgui/lib/platform/iplatformfont.h"
#include "vstgui/lib/platform/platformfactory.h"
#if !defined(_WIN32) // the Windows factory and text have their own tests
#include "vstgui/lib/platform/common/cairotext.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"

#include <fontconfig/fontconfig.h>
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

using namespace VSTGUI;
using vgtest::OffscreenFixture;

namespace
{

constexpr CColor kBack(30, 32, 36, 255);
constexpr CColor kFill(74, 168, 255, 255);

// A view that draws with the function it is given.
class Painter : public CView
{
public:
    Painter(const CRect& size, std::function<void(CDrawContext*, const CRect&)> paint)
        : CView(size), paint(std::move(paint))
    {
    }
    void draw(CDrawContext* context) override { paint(context, getViewSize()); }

private:
    std::function<void(CDrawContext*, const CRect&)> paint;
};

struct DrawFixture : OffscreenFixture
{
    explicit DrawFixture(double zoom = 1.0) : OffscreenFixture(CRect(0, 0, 120, 80), zoom)
    {
        frame->setBackgroundColor(kBack);
    }
    void add(const CRect& r, std::function<void(CDrawContext*, const CRect&)> paint)
    {
        frame->addView(new Painter(r, std::move(paint)));
    }
};

bool near(const CColor& a, const CColor& b, int tolerance = 2)
{
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.red, b.red) <= tolerance && d(a.green, b.green) <= tolerance &&
           d(a.blue, b.blue) <= tolerance && d(a.alpha, b.alpha) <= tolerance;
}

std::string str(const CColor& c)
{
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "(%d,%d,%d,%d)", c.red, c.green, c.blue, c.alpha);
    return buffer;
}

// For the length of a test, the faces of the plug-in's bundle join the fonts: under the
// program's own fontconfig, which sees none of the system's, they are the only ones text finds.
struct BundleFonts
{
    BundleFonts()
    {
#if !defined(_WIN32)
        getPlatformFactory().asLinuxFactory()->setResourcePath(MFK_TEST_RESOURCES);
#endif
    }
    ~BundleFonts()
    {
#if !defined(_WIN32)
        getPlatformFactory().asLinuxFactory()->setResourcePath("");
#endif
    }
};

} // namespace

TEST(VstguiDrawContext, filledRoundRectColoursItsInsideOnly)
{
    for (double zoom : {1.0, 2.0})
    {
        DrawFixture f(zoom);
        f.add(CRect(20, 10, 100, 70),
              [](CDrawContext* ctx, const CRect& r)
              {
                  ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
                  auto path = owned(ctx->createRoundRectGraphicsPath(r, 8));
                  ASSERT_TRUE(path);
                  ctx->setFillColor(kFill);
                  ctx->drawGraphicsPath(path, CDrawContext::kPathFilled);
              });
        ASSERT_TRUE(f.off->render());
        EXPECT_EQ(f.off->width(), static_cast<int>(120 * zoom));
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(60, 40)), kFill)) << str(f.off->pixelAt({60, 40}));
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(21, 40)), kFill));
        // Outside the rectangle and in the rounded-off corner: background.
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(10, 40)), kBack));
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(60, 75)), kBack));
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(20.5, 10.5)), kBack));
        if (zoom == 2.0)
        {
            EXPECT_TRUE(f.off->writePNG(vgtest::imagePath("roundrect-zoom2")));
        }
    }
}

TEST(VstguiDrawContext, strokedLineHasItsColourAndWidth)
{
    DrawFixture f;
    f.add(CRect(0, 0, 120, 80),
          [](CDrawContext* ctx, const CRect&)
          {
              ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
              ctx->setFrameColor(kRedCColor);
              ctx->setLineWidth(4);
              ctx->setLineStyle(CLineStyle(CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter));
              ctx->drawLine(CPoint(10, 40), CPoint(110, 40));
          });
    ASSERT_TRUE(f.off->render());
    EXPECT_TRUE(near(f.off->pixel(60, 38), kRedCColor));
    EXPECT_TRUE(near(f.off->pixel(60, 41), kRedCColor));
    EXPECT_TRUE(near(f.off->pixel(60, 43), kBack));
    EXPECT_TRUE(near(f.off->pixel(60, 36), kBack));
    // Butt caps end at the end points.
    EXPECT_TRUE(near(f.off->pixel(8, 40), kBack));
}

TEST(VstguiDrawContext, roundCapsDrawADotForAZeroLengthPolyline)
{
    DrawFixture f;
    f.add(CRect(0, 0, 120, 80),
          [](CDrawContext* ctx, const CRect&)
          {
              ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
              ctx->setFrameColor(kWhiteCColor);
              ctx->setLineWidth(6);
              ctx->setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
              ctx->drawPolygon({CPoint(50, 50), CPoint(50, 50), CPoint(50, 50)}, kDrawStroked);
          });
    ASSERT_TRUE(f.off->render());
    EXPECT_TRUE(near(f.off->pixel(50, 50), kWhiteCColor));
    EXPECT_TRUE(near(f.off->pixel(56, 50), kBack));
}

TEST(VstguiDrawContext, filledEllipseAndRectUseTheFillColour)
{
    DrawFixture f;
    f.add(CRect(0, 0, 120, 80),
          [](CDrawContext* ctx, const CRect&)
          {
              ctx->setFillColor(kGreenCColor);
              ctx->drawRect(CRect(0, 0, 40, 40), kDrawFilled);
              ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
              ctx->setFillColor(kFill);
              ctx->drawEllipse(CRect(60, 20, 100, 60), kDrawFilled);
          });
    ASSERT_TRUE(f.off->render());
    EXPECT_TRUE(near(f.off->pixel(39, 39), kGreenCColor));
    EXPECT_TRUE(near(f.off->pixel(40, 40), kBack));
    EXPECT_TRUE(near(f.off->pixel(80, 40), kFill));
    EXPECT_TRUE(near(f.off->pixel(62, 22), kBack));
}

TEST(VstguiDrawContext, textIsDrawnInsideItsRectangleAlignedAsAsked)
{
    const BundleFonts fonts;
    // The rectangle spans x 10..110: the ink starts at its left edge, is centred on 60, or
    // ends at its right edge (within the glyphs' side bearings).
    struct Case
    {
        CHoriTxtAlign align;
        double anchor;
    };
    const Case cases[] = {{kLeftText, 10.}, {kCenterText, 60.}, {kRightText, 110.}};
    for (const auto& c : cases)
    {
        DrawFixture f;
        f.add(CRect(10, 20, 110, 60),
              [&](CDrawContext* ctx, const CRect& r)
              {
                  auto font = makeOwned<CFontDesc>("sans-serif", 14, kBoldFace);
                  ctx->setFont(font);
                  ctx->setFontColor(kWhiteCColor);
                  ctx->drawString("Wide", r, c.align, true);
              });
        ASSERT_TRUE(f.off->render());
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 0; y < f.off->height(); ++y)
            for (int x = 0; x < f.off->width(); ++x)
                if (!near(f.off->pixel(x, y), kBack, 40))
                {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "no text drawn";
        EXPECT_GT(maxX - minX, 20);
        const double measured = c.align == kLeftText     ? minX
                                : c.align == kCenterText ? (minX + maxX + 1) / 2.0
                                                         : maxX + 1.0;
        EXPECT_NEAR(measured, c.anchor, 3.0) << "alignment " << c.align;
        // Vertically centred on y = 40.
        EXPECT_NEAR((minY + maxY) / 2.0, 40.0, 3.0);
        if (c.align == kCenterText)
        {
            EXPECT_TRUE(f.off->writePNG(vgtest::imagePath("text-centred")));
        }
    }
}

// What the toolkit's text drawing relies on: the face's metrics are those a line of text is
// centred by, and they follow the font's size.
TEST(VstguiDrawContext, aFontsPlatformMetricsAreThoseItsTextIsCentredBy)
{
    const BundleFonts fonts;
    for (const double size : {20.0, 40.0})
    {
        SCOPED_TRACE(size);
        DrawFixture f;
        auto font = makeOwned<CFontDesc>("sans-serif", size, kNormalFace);
        const auto face = font->getPlatformFont();
        ASSERT_TRUE(face);
        EXPECT_GT(face->getAscent(), 0.6 * size);
        EXPECT_LT(face->getAscent(), 1.2 * size);
        EXPECT_GT(face->getDescent(), 0.1 * size);
        EXPECT_LT(face->getDescent(), 0.4 * size);
        f.add(CRect(0, 0, 120, 80),
              [&](CDrawContext* ctx, const CRect& r)
              {
                  ctx->setFont(font);
                  ctx->setFontColor(kWhiteCColor);
                  ctx->drawString("H", r, kCenterText, true);
              });
        ASSERT_TRUE(f.off->render());
        // The bottom of the "H" is the baseline.
        int bottom = -1;
        for (int y = 0; y < f.off->height(); ++y)
            for (int x = 0; x < f.off->width(); ++x)
                if (!near(f.off->pixel(x, y), kBack, 100))
                    bottom = y + 1;
        EXPECT_NEAR(bottom, 40 + (face->getAscent() - face->getDescent()) / 2, 1.0);
    }
}

namespace
{

std::vector<uint32_t> pixelsOf(const Offscreen::OffscreenFrame& off)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x)
        {
            const CColor c = off.pixel(x, y);
            out.push_back(static_cast<uint32_t>(c.red) << 24 | c.green << 16 | c.blue << 8 |
                          c.alpha);
        }
    return out;
}

#if !defined(_WIN32)
// Two texts of the same string in two fonts, and one that differs per case.
std::vector<uint32_t> renderTexts(double zoom, const std::string& changing)
{
    DrawFixture f(zoom);
    f.add(CRect(0, 0, 120, 80),
          [&](CDrawContext* ctx, const CRect&)
          {
              ctx->setFontColor(kWhiteCColor);
              ctx->setFont(makeOwned<CFontDesc>("sans-serif", 13, kNormalFace));
              ctx->drawString("Drawbar", CRect(4, 4, 116, 24), kLeftText);
              ctx->setFont(makeOwned<CFontDesc>("sans-serif", 19, kBoldFace));
              ctx->drawString("Drawbar", CRect(4, 28, 116, 52), kRightText);
              ctx->drawString(changing.c_str(), CRect(4, 56, 116, 76), kCenterText);
          });
    EXPECT_TRUE(f.off->render());
    return pixelsOf(*f.off);
}
#endif

} // namespace

#if !defined(_WIN32)
TEST(VstguiDrawContext, keptTextDrawsLikeNewlyShapedTextAtEveryZoomAndFont)
{
    const BundleFonts fonts;
    // Fresh shaping of every case first, then the same cases again in an order where each
    // one follows another zoom, font or text, drawn from what was kept.
    struct Case
    {
        double zoom;
        std::string text;
    };
    const Case cases[] = {{1.0, "5 1/3"}, {2.0, "5 1/3"}, {1.5, "8"}, {1.0, "8"}, {2.0, "16"}};
    std::vector<std::vector<uint32_t>> fresh;
    for (const auto& c : cases)
    {
        CairoText::reloadFonts();
        fresh.push_back(renderTexts(c.zoom, c.text));
        EXPECT_GT(CairoText::cachedTextCount(), 0u);
    }
    for (int round = 0; round < 2; ++round)
        for (size_t i = std::size(cases); i-- > 0;)
        {
            const size_t kept = CairoText::cachedTextCount();
            EXPECT_EQ(renderTexts(cases[i].zoom, cases[i].text), fresh[i])
                << "zoom " << cases[i].zoom << " text " << cases[i].text;
            if (round == 1)
            {
                EXPECT_EQ(CairoText::cachedTextCount(), kept) << "a repaint shaped again";
            }
        }
    CairoText::reloadFonts();
    EXPECT_EQ(CairoText::cachedTextCount(), 0u);
}

TEST(VstguiDrawContext, keptTextsStayBoundedWhenEveryPaintShowsNewText)
{
    CairoText::reloadFonts();
    auto font = makeOwned<CFontDesc>("sans-serif", 12, kNormalFace);
    for (int i = 0; i < 5000; ++i)
        CairoText::textWidth(*font, std::to_string(i).c_str());
    EXPECT_LE(CairoText::cachedTextCount(), 1024u);
    EXPECT_GT(CairoText::textWidth(*font, "4999"), CairoText::textWidth(*font, "1"));
}

#endif

TEST(VstguiOffscreen, renderInvalidRedrawsOnlyTheInvalidViewsAndMatchesAFullRender)
{
    struct Counting : CView
    {
        Counting(const CRect& r, CColor colour) : CView(r), colour(colour) {}
        void draw(CDrawContext* ctx) override
        {
            ++draws;
            ctx->setFillColor(colour);
            ctx->drawRect(getViewSize(), kDrawFilled);
        }
        CColor colour;
        int draws = 0;
    };
    for (double zoom : {1.0, 2.0})
    {
        DrawFixture f(zoom);
        f.frame->setBackgroundColor(kBack);
        auto* left = new Counting(CRect(10, 10, 50, 70), kFill);
        auto* right = new Counting(CRect(70, 10, 110, 70), kGreenCColor);
        f.frame->addView(left);
        f.frame->addView(right);
        ASSERT_TRUE(f.off->renderInvalid()); // no image yet: a full one
        EXPECT_EQ(left->draws, 1);
        EXPECT_EQ(right->draws, 1);

        ASSERT_TRUE(f.off->renderInvalid()); // nothing invalid
        EXPECT_EQ(left->draws + right->draws, 2);

        right->colour = kRedCColor;
        right->invalid();
        ASSERT_TRUE(f.off->renderInvalid());
        EXPECT_EQ(left->draws, 1);
        EXPECT_EQ(right->draws, 2);
        EXPECT_TRUE(f.off->getDirtyRect().isEmpty());
        const auto partial = pixelsOf(*f.off);
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(90, 40)), kRedCColor));
        EXPECT_TRUE(near(f.off->pixelAt(CPoint(30, 40)), kFill));
        ASSERT_TRUE(f.off->render());
        const auto full = pixelsOf(*f.off);
        for (size_t i = 0; i < full.size(); ++i)
            if (full[i] != partial[i])
            {
                ADD_FAILURE() << "first difference at " << i % f.off->width() << ","
                              << i / f.off->width() << " " << std::hex << full[i] << " vs "
                              << partial[i];
                break;
            }
        EXPECT_EQ(full, partial) << "zoom " << zoom;
    }
}

TEST(VstguiDrawContext, emptyTextAndNullPathsDrawNothing)
{
    DrawFixture f;
    f.add(CRect(0, 0, 120, 80),
          [](CDrawContext* ctx, const CRect& r)
          {
              ctx->setFontColor(kWhiteCColor);
              ctx->drawString("", r);
              ctx->drawString(static_cast<UTF8StringPtr>(nullptr), r);
              ctx->drawGraphicsPath(nullptr);
              ctx->setFont(nullptr);
          });
    ASSERT_TRUE(f.off->render());
    for (int y = 0; y < f.off->height(); y += 7)
        for (int x = 0; x < f.off->width(); x += 7)
            ASSERT_TRUE(near(f.off->pixel(x, y), kBack));
}

TEST(VstguiDrawContext, contextOnABrokenSurfaceMakesNoPaths)
{
    auto context = owned(new CDrawContext(nullptr, CRect(0, 0, 10, 10)));
    EXPECT_EQ(context->createGraphicsPath(), nullptr);
    EXPECT_EQ(context->createRoundRectGraphicsPath(CRect(0, 0, 5, 5), 2), nullptr);
    context->drawRect(CRect(0, 0, 5, 5), kDrawFilled);
}

// Code written against the stand-in must also build against VSTGUI, whose UTF8String takes a
// std::string lvalue only explicitly.
static_assert(!std::is_convertible_v<const std::string&, VSTGUI::UTF8String>);
static_assert(std::is_constructible_v<VSTGUI::UTF8String, const std::string&>);
static_assert(!std::is_constructible_v<VSTGUI::CFontDesc, std::string&, double, int>);

TEST(VstguiPlatformFactory, listsFontFamiliesAndStopsWhenAsked)
{
    const auto& factory = getPlatformFactory();
#if defined(_WIN32)
    ASSERT_NE(factory.asWin32Factory(), nullptr);
    EXPECT_EQ(factory.asLinuxFactory(), nullptr);
#else
    ASSERT_NE(factory.asLinuxFactory(), nullptr);
    EXPECT_EQ(factory.asWin32Factory(), nullptr);
#endif
    int all = 0;
    EXPECT_TRUE(factory.getAllFontFamilies(
        [&](const std::string& name)
        {
            EXPECT_FALSE(name.empty());
            ++all;
            return true;
        }));
    EXPECT_GT(all, 0);
    int seen = 0;
    factory.getAllFontFamilies([&](const std::string&) { return ++seen < 2; });
    EXPECT_EQ(seen, std::min(all, 2));
}

#if !defined(_WIN32)
TEST(VstguiPlatformFactory, resourcePathGainsASlashAndAMissingFontsFolderIsHarmless)
{
    const auto* linuxFactory = getPlatformFactory().asLinuxFactory();
    linuxFactory->setResourcePath("/nonexistent/folder");
    EXPECT_EQ(linuxFactory->getResourcePath(), "/nonexistent/folder/");
    int families = 0;
    EXPECT_TRUE(getPlatformFactory().getAllFontFamilies(
        [&](const std::string&)
        {
            ++families;
            return true;
        }));
    EXPECT_GT(families, 0);
    linuxFactory->setResourcePath("");
    EXPECT_EQ(linuxFactory->getResourcePath(), "");
}

TEST(VstguiPlatformFactory, fontsInTheResourceFontsFolderJoinTheToolkitsFonts)
{
    namespace fs = std::filesystem;
    // Where the program's fontconfig sees no Roboto, only this copy can give it.
    const fs::path source = fs::path(MFK_TEST_RESOURCES) / "Fonts" / "Roboto-Regular.ttf";
    ASSERT_TRUE(fs::exists(source)) << source;
    const fs::path root = fs::temp_directory_path() / "vstgui-resources-test";
    fs::remove_all(root);
    fs::create_directories(root / "Fonts");
    fs::copy_file(source, root / "Fonts" / "Bundled-Regular.ttf");

    getPlatformFactory().asLinuxFactory()->setResourcePath(root.string());
    bool added = false;
    if (FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication))
        for (int i = 0; i < set->nfont; ++i)
        {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                std::string(reinterpret_cast<char*>(file)).find("Bundled-Regular.ttf") !=
                    std::string::npos)
                added = true;
        }
    EXPECT_TRUE(added);
    bool roboto = false;
    getPlatformFactory().getAllFontFamilies(
        [&](const std::string& name)
        {
            roboto = roboto || name == "Roboto";
            return true;
        });
    EXPECT_TRUE(roboto);
    getPlatformFactory().asLinuxFactory()->setResourcePath("");
    fs::remove_all(root);
}
#endif
