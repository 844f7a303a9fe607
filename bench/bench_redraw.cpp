// Redraws of the product's editor and of an editor-sized toolkit scene at the zoom factors,
// against a plain Cairo fill of the same surface (the floor), off-screen and in an X11 window;
// and the repaint of one drawbar after one parameter change.
#include "framework/gui/Fonts.h"
#include "framework/gui/HostRunLoop.h"
#include "framework/gui/PluginView.h"
#include "framework/gui/Toolkit.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"
#include "host/HostKit.h"
#include "product/BarvoxController.h"
#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/offscreen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace VSTGUI;
using namespace mfk::gui;

namespace
{

constexpr CCoord kWidth = 466;
constexpr CCoord kHeight = 458;

// Roughly what the editor shows: a title, three rows of nine sliders with titles and values,
// a row of knobs, buttons with labels.
class ShapesView : public CView
{
public:
    ShapesView() : CView(CRect(0, 0, kWidth, kHeight)) {}

    void draw(CDrawContext* ctx) override
    {
        beginVectorDraw(ctx);
        auto title = uiBoldFont(15);
        auto small = uiFont(kSmallTextSize);
        auto label = uiFont(kTextSize);
        drawText(ctx, "vxm Barvox", CRect(12, 6, 300, 30), kLeftText, title, Theme::text);
        for (int row = 0; row < 3; ++row)
        {
            const CCoord top = 36 + row * 110;
            for (int i = 0; i < 9; ++i)
            {
                const CCoord cx = 30 + i * 48;
                const double value = (i + row) % 9 / 8.0;
                drawText(ctx, "5 1/3'", CRect(cx - 22, top, cx + 22, top + 18), kCenterText, small,
                         Theme::textDim);
                const CRect track(cx - 3, top + 30, cx + 3, top + 80);
                fillRoundRect(ctx, track, 3, Theme::track);
                CRect filled = track;
                filled.bottom = track.top + 6 + value * 44;
                fillRoundRect(ctx, filled, 3, Theme::accent);
                const CPoint thumb(cx, filled.bottom);
                fillCircle(ctx, thumb, 11, Theme::text);
                strokeCircle(ctx, thumb, 11, Theme::border, kOutlineWidth);
                drawText(ctx, formatNumber(value * 8, 8),
                         CRect(cx - 22, top + 86, cx + 22, top + 104), kCenterText, small,
                         Theme::text);
            }
        }
        for (int i = 0; i < 4; ++i)
        {
            const CRect knob(10 + i * 70, 366, 74 + i * 70, 430);
            drawKnob(ctx, knob, i / 3.0, KnobStyle{Theme::orange, Theme::orange, i == 1});
        }
        for (int i = 0; i < 2; ++i)
        {
            const CRect button(300 + i * 80, 380, 370 + i * 80, 410);
            fillRoundRect(ctx, button, 6, i ? Theme::primaryFill : Theme::buttonFill);
            strokeRoundRect(ctx, button, 6, Theme::border, kOutlineWidth);
            drawText(ctx, i ? "B" : "A", button, kCenterText, label,
                     i ? Theme::primaryText : Theme::text);
        }
        drawLine(ctx, CPoint(10, 440), CPoint(456, 440), 1, Theme::border);
        drawArc(ctx, CPoint(420, 30), 14, -2.3, 2.3, 3, Theme::accent);
        setDirty(false);
    }
};

struct Editor
{
    explicit Editor(double zoom) : frame(makeOwned<CFrame>(CRect(0, 0, kWidth, kHeight), nullptr))
    {
        frame->setBackgroundColor(Theme::background);
        frame->addView(new ShapesView);
        frame->setZoom(zoom);
        frame->setSize(kWidth * zoom, kHeight * zoom);
        offscreen = std::make_unique<Offscreen::OffscreenFrame>(frame);
    }

    SharedPointer<CFrame> frame;
    std::unique_ptr<Offscreen::OffscreenFrame> offscreen;
};

// Full redraws of off, after a first one that shows the frame can be drawn.
void redrawLoop(benchmark::State& state, Offscreen::OffscreenFrame* off)
{
    if (!off || !off->render())
    {
        state.SkipWithError("off-screen render failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(off->render());
    state.counters["pixels"] = off->width() * off->height();
}

// The floor: one opaque fill of the surface off renders into.
void fillLoop(benchmark::State& state, Offscreen::OffscreenFrame* off)
{
    if (!off || !off->render() || !off->getSurface())
    {
        state.SkipWithError("off-screen render failed");
        return;
    }
    cairo_surface_t* surface = off->getSurface();
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 30 / 255.0, 32 / 255.0, 36 / 255.0, 1.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = off->width() * off->height();
}

void BM_FullRedraw(benchmark::State& state)
{
    Editor editor(state.range(0) / 100.0);
    redrawLoop(state, editor.offscreen.get());
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_CairoFill(benchmark::State& state)
{
    Editor editor(state.range(0) / 100.0);
    fillLoop(state, editor.offscreen.get());
}
BENCHMARK(BM_CairoFill)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// The product's editor attached off-screen to its controller, as a host attaches it.
struct ProductEditor
{
    // Off-screen, or in an X11 child window of parent when one is given.
    explicit ProductEditor(double scale, uint32_t parent = 0)
        : controller(Steinberg::owned(new vxm::barvox::BarvoxController))
    {
        if (!parent)
            windowless.emplace();
        if (controller->initialize(&host) != Steinberg::kResultOk)
            return;
        controller->setComponentHandler(&handler);
        controller->editorScale = scale;
        view = Steinberg::owned(controller->createView(Steinberg::Vst::ViewType::kEditor));
        if (!view)
            return;
        view->setFrame(&plugFrame);
        if (view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                           mfk::gui::kEditorPlatformType) != Steinberg::kResultOk)
            return;
        editor = dynamic_cast<vxm::barvox::BarvoxEditor*>(view.get());
        if (editor && editor->getFrame() && !parent)
            offscreen = std::make_unique<Offscreen::OffscreenFrame>(editor->getFrame());
    }
    ~ProductEditor()
    {
        offscreen.reset();
        if (view)
        {
            view->removed();
            view->setFrame(nullptr);
        }
        view = nullptr;
        if (controller)
            controller->terminate();
    }

    std::optional<Offscreen::WindowlessScope> windowless;
    Steinberg::Vst::HostApplication host;
    mfk::host::ComponentHandler handler;
    mfk::host::RunLoop loop;
    mfk::host::PlugFrame plugFrame{&loop};
    Steinberg::IPtr<vxm::barvox::BarvoxController> controller;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    vxm::barvox::BarvoxEditor* editor = nullptr;
    std::unique_ptr<Offscreen::OffscreenFrame> offscreen;
};

void BM_MainPageRedraw(benchmark::State& state)
{
    ProductEditor product(state.range(0) / 100.0);
    redrawLoop(state, product.offscreen.get());
}
BENCHMARK(BM_MainPageRedraw)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_MainPageCairoFill(benchmark::State& state)
{
    ProductEditor product(state.range(0) / 100.0);
    fillLoop(state, product.offscreen.get());
}
BENCHMARK(BM_MainPageCairoFill)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// One drawbar moved by the host (automation): the next poll tick finds it, and only what the
// slider invalidated is painted again.
void BM_OneSliderRepaint(benchmark::State& state)
{
    ProductEditor product(state.range(0) / 100.0);
    if (!product.offscreen || !product.offscreen->render())
    {
        state.SkipWithError("the editor did not open off-screen");
        return;
    }
    const uint32_t id = vxm::barvox::kParamDrawbarA + 4;
    int position = 0;
    for (auto _ : state)
    {
        position = (position + 1) % 9;
        product.controller->setParamNormalized(id, position / 8.0);
        product.loop.advance(mfk::gui::kPollPeriodMs);
        benchmark::DoNotOptimize(product.offscreen->renderInvalid());
    }
    const CRect dirty = product.offscreen->getDirtyRect();
    state.counters["leftDirty"] = dirty.getWidth() * dirty.getHeight();
}
BENCHMARK(BM_OneSliderRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// One connection for the whole run: Xvfb resets when its last client leaves and refuses
// clients meanwhile. Null without a server.
xcb_connection_t* xServer()
{
    static xcb_connection_t* const c =
        std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

void xSync()
{
    xcb_connection_t* c = xServer();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A mapped top-level window of the given size, as a host's editor window.
xcb_window_t xParent(int width, int height)
{
    xcb_connection_t* c = xServer();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t parent = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, parent);
    xSync();
    return parent;
}

void xDestroy(xcb_window_t window)
{
    xcb_destroy_window(xServer(), window);
    xcb_flush(xServer());
}

// One full invalidation painted through the window's back buffer and shown, until the server
// has done it all.
void windowRedrawLoop(benchmark::State& state, CFrame& frame, mfk::host::RunLoop& loop)
{
    for (auto _ : state)
    {
        frame.invalid();
        loop.fireEvents();
        xSync();
    }
}

// The toolkit scene in an X11 child window.
void BM_X11FullRedraw(benchmark::State& state)
{
    if (!xServer())
    {
        state.SkipWithError("no X server");
        return;
    }
    const double zoom = state.range(0) / 100.0;
    const xcb_window_t parent =
        xParent(static_cast<int>(kWidth * zoom), static_cast<int>(kHeight * zoom));
    {
        mfk::host::RunLoop host;
        const SharedPointer<X11::IRunLoop> adapter = makeOwned<mfk::gui::HostRunLoop>(&host);
        X11::RunLoop::init(adapter);
        auto* frame = new CFrame(CRect(0, 0, kWidth, kHeight), nullptr); // close releases it
        frame->setBackgroundColor(Theme::background);
        frame->addView(new ShapesView);
        frame->setZoom(zoom);
        frame->setSize(kWidth * zoom, kHeight * zoom);
        if (!frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                         PlatformType::kX11EmbedWindowID))
        {
            state.SkipWithError("cannot open the frame");
            frame->forget();
        }
        else
        {
            windowRedrawLoop(state, *frame, host);
            frame->close();
        }
        X11::RunLoop::exit();
    }
    xDestroy(parent);
}
BENCHMARK(BM_X11FullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The product's editor in an X11 child window, attached as a host attaches it.
void BM_X11MainPageRedraw(benchmark::State& state)
{
    if (!xServer())
    {
        state.SkipWithError("no X server");
        return;
    }
    const double zoom = state.range(0) / 100.0;
    const xcb_window_t parent =
        xParent(static_cast<int>(kWidth * zoom), static_cast<int>(kHeight * zoom));
    {
        ProductEditor product(zoom, parent);
        if (!product.editor || !product.editor->getFrame())
            state.SkipWithError("the editor did not open in the window");
        else
            windowRedrawLoop(state, *product.editor->getFrame(), product.loop);
    }
    xDestroy(parent);
}
BENCHMARK(BM_X11MainPageRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    initToolkit(nullptr);
    benchmark::RunSpecifiedBenchmarks();
    shutdownToolkit();
    benchmark::Shutdown();
    return 0;
}
