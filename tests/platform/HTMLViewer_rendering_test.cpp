// Which OpenGL renderers run on the processor: there pages are drawn without OpenGL.
#include "platform/HTMLViewer.h"

#include <gtest/gtest.h>

TEST(HTMLViewerRendering, TellsSoftwareRasterisersFromGraphicsCards)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        // Graphics cards whose names also carry "LLVM" or "Mesa".
        {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::HTMLViewer::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}
