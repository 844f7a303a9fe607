#include "d2dimage.h"

#include "../../cdrawcontext.h"
#include "../platformfactory.h"
#include "dwritefonts.h"
#include "win32factory.h"

#include <windows.h>

#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace VSTGUI
{
namespace Win32
{

namespace
{

// A render target costs a Direct3D device (with Wine, a GL context); the last few sizes keep
// theirs, which makes a redraw cost only its drawing.
struct Target
{
    int width = 0;
    int height = 0;
    ID2D1Factory* factory = nullptr;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
};
std::vector<Target> targets;
constexpr size_t kKeptTargets = 4;

Target* targetFor(int width, int height, ID2D1Factory* d2d, IWICImagingFactory* wic)
{
    for (auto it = targets.begin(); it != targets.end(); ++it)
        if (it->width == width && it->height == height && it->factory == d2d)
        {
            std::rotate(targets.begin(), it, it + 1); // most recent first
            return &targets.front();
        }
    Target t;
    t.width = width;
    t.height = height;
    t.factory = d2d;
    if (FAILED(wic->CreateBitmap(static_cast<UINT>(width), static_cast<UINT>(height),
                                 GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &t.bitmap)))
        return nullptr;
    const auto props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.f, 96.f);
    if (FAILED(d2d->CreateWicBitmapRenderTarget(t.bitmap.Get(), props, &t.target)))
        return nullptr;
    if (targets.size() >= kKeptTargets)
        targets.pop_back();
    targets.insert(targets.begin(), std::move(t));
    return &targets.front();
}

} // namespace

bool renderImage(int width, int height, const std::function<void(CDrawContext&)>& draw,
                 Image& image, const CRect* area)
{
    const auto* factory = getPlatformFactory().asWin32Factory();
    if (!factory || width <= 0 || height <= 0)
        return false;
    ID2D1Factory* d2d = factory->getD2DFactory();
    IWICImagingFactory* wic = factory->getWICImagingFactory();
    if (!d2d || !wic)
        return false;
    Target* t = targetFor(width, height, d2d, wic);
    if (!t)
        return false;
    ComPtr<ID2D1RenderTarget> target = t->target;
    ComPtr<IWICBitmap> bitmap = t->bitmap;
    const bool partial = area && image.width == width && image.height == height &&
                         image.pixels.size() == static_cast<size_t>(width) * height;
    ComPtr<ID2D1Bitmap> before;
    if (partial && FAILED(target->CreateBitmap(
                       D2D1::SizeU(static_cast<UINT32>(width), static_cast<UINT32>(height)),
                       image.pixels.data(), static_cast<UINT32>(width) * 4u,
                       D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM,
                                                                D2D1_ALPHA_MODE_PREMULTIPLIED)),
                       &before)))
        return false;
    target->BeginDraw();
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
    if (before)
    {
        target->DrawBitmap(before.Get(), nullptr, 1.f,
                           D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
        target->PushAxisAlignedClip(
            D2D1::RectF(static_cast<FLOAT>(area->left), static_cast<FLOAT>(area->top),
                        static_cast<FLOAT>(area->right), static_cast<FLOAT>(area->bottom)),
            D2D1_ANTIALIAS_MODE_ALIASED);
        target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
        target->PopAxisAlignedClip();
    }
    {
        auto context = owned(new CDrawContext(target.Get(), CRect(0., 0., width, height)));
        draw(*context);
    }
    if (FAILED(target->EndDraw()))
    {
        // A lost device: the next render makes a new target.
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [&](const Target& k) { return k.target == target; }),
                      targets.end());
        return false;
    }
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const UINT stride = static_cast<UINT>(width) * 4u;
    if (FAILED(bitmap->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                                  reinterpret_cast<BYTE*>(out.pixels.data()))))
        return false;
    image = std::move(out);
    return true;
}

void releaseRenderTargets()
{
    targets.clear();
}

bool writePNG(const Image& image, const std::string& utf8Path)
{
    const auto* factory = getPlatformFactory().asWin32Factory();
    IWICImagingFactory* wic = factory ? factory->getWICImagingFactory() : nullptr;
    if (!wic || image.pixels.empty() || utf8Path.empty())
        return false;
    const UINT stride = static_cast<UINT>(image.width) * 4u;
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(wic->CreateBitmapFromMemory(
            static_cast<UINT>(image.width), static_cast<UINT>(image.height),
            GUID_WICPixelFormat32bppPBGRA, stride, stride * static_cast<UINT>(image.height),
            reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels.data())), &bitmap)))
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    const std::wstring path = DWriteFonts::toWide(utf8Path);
    if (FAILED(wic->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height))))
        return false;
    // PNG keeps straight alpha: WIC converts from the premultiplied source.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return false;
    return true;
}

} // namespace Win32
} // namespace VSTGUI
