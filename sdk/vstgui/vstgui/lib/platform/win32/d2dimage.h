// Pixels drawn with Direct2D into a WIC bitmap, and PNG files written with WIC.
#pragma once

#include "../../crect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{

class CDrawContext;

namespace Win32
{

// Premultiplied BGRA, one uint32_t per pixel (0xAARRGGBB), rows without padding.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A transparent image of width x height pixels that draw painted on; false when Direct2D or
// WIC failed. With area, image is that size already and keeps what lies outside area: only
// area is cleared and drawn, as a window repaints.
bool renderImage(int width, int height, const std::function<void(CDrawContext&)>& draw,
                 Image& image, const CRect* area = nullptr);
bool writePNG(const Image& image, const std::string& utf8Path);

// Drops the render targets renderImage keeps for its last sizes (toolkit exit).
void releaseRenderTargets();

} // namespace Win32
} // namespace VSTGUI
